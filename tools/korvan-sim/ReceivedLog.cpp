/*
 * Appends request lines to the --record file. Without a successful Open, Write does nothing, so
 * callers need not check whether recording is on.
 */
#include "ReceivedLog.h"

#include <cerrno>
#include <cstring>

CReceivedLog::~CReceivedLog() {
  if (m_file != nullptr) std::fclose(m_file);
}

bool CReceivedLog::Open(const std::string& path, std::string& error) {
  m_file = std::fopen(path.c_str(), "ab");
  if (m_file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void CReceivedLog::Write(const std::string& line) {
  if (m_file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fputc('\n', m_file);
  std::fflush(m_file);
}
