#pragma once

#include <cstdio>
#include <memory>

// A C stream that closes itself. Where a failed close matters (a file being written), close it
// with std::fclose(file.release()) and look at the result.
struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFilePtr = std::unique_ptr<std::FILE, CFileCloser>;
