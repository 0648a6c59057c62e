#include "platform/WakeFd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CWakeFd::CWakeFd() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CWakeFd::~CWakeFd() {
  if (m_fd >= 0) close(m_fd);
}

void CWakeFd::Signal() const {
  if (m_fd < 0) return;
  const std::uint64_t one = 1;
  // A full counter still leaves the descriptor readable: a failed write loses nothing.
  [[maybe_unused]] const ssize_t n = write(m_fd, &one, sizeof one);
}

void CWakeFd::Drain() const {
  if (m_fd < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t n = read(m_fd, &count, sizeof count);
}
