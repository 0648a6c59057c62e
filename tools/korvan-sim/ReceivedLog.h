#pragma once

#include <cstdio>
#include <string>

// The --record file: every received request line, without its line end, one per line, appended
// and flushed at once so a reader sees every line that came in.
class CReceivedLog {
 public:
  CReceivedLog() = default;
  ~CReceivedLog();
  CReceivedLog(const CReceivedLog&) = delete;
  CReceivedLog& operator=(const CReceivedLog&) = delete;

  bool Open(const std::string& path, std::string& error);
  void Write(const std::string& line);

 private:
  std::FILE* m_file = nullptr;
};
