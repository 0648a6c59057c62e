#pragma once

#include <cstdio>
#include <string>

// The --log file: one line per line sent, "<CLOCK_REALTIME microseconds>\t<line>\n", the line
// without its terminator, written when its last byte was handed to the connection. Flushed at
// once, so a reader sees every line that went out.
class CSendLog {
 public:
  CSendLog() = default;
  ~CSendLog();
  CSendLog(const CSendLog&) = delete;
  CSendLog& operator=(const CSendLog&) = delete;

  bool Open(const std::string& path, std::string& error);
  void Write(const std::string& line);

 private:
  std::FILE* m_file = nullptr;
};
