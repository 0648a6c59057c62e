/*
 * Writes the send log: Open creates the file with "wb", emptying any earlier file, and Write
 * appends one stamped line per call, doing nothing while no file is open.
 */
#include "SendLog.h"

#include <cerrno>
#include <cstring>

#include "Clock.h"

CSendLog::~CSendLog() {
  if (m_file != nullptr) std::fclose(m_file);
}

bool CSendLog::Open(const std::string& path, std::string& error) {
  m_file = std::fopen(path.c_str(), "wb");
  if (m_file == nullptr) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void CSendLog::Write(const std::string& line) {
  if (m_file == nullptr) return;
  // RealtimeNs() / 1000 turns the real-time nanoseconds into the whole-microsecond stamp, taken
  // when Write is called.
  std::fprintf(m_file, "%lld\t", static_cast<long long>(RealtimeNs() / 1000));
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fputc('\n', m_file);
  // Flushing after every line means a crash or a kill still leaves each logged line complete on
  // disk up to the last write.
  std::fflush(m_file);
}
