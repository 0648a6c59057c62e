#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts the bytes received from the race-management program into lines at each line feed. A
// line keeps at most its first 2047 bytes; the rest, up to its line feed, is dropped, so no
// answer can grow memory.
class CDirectLineReader {
 public:
  // Adds received bytes; each line they complete (without its line feed) goes to lines.
  void Feed(const char* bytes, std::size_t length, std::vector<std::string>& lines);

 private:
  std::string m_line;
};
