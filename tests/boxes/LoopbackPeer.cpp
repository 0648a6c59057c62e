/*
 * Test helpers that play the remote side of a TCP link on 127.0.0.1. A socket is bound to port 0
 * so the kernel picks a free port, which getsockname then reads back. CLoopbackListener listens on
 * that socket and hands out CLoopbackPeer objects, each owning one accepted descriptor.
 * CRefusingPort keeps a port bound but never listens on it. Every wait goes through WaitFor
 * against one absolute deadline, so retries after EINTR or EAGAIN never stretch the total time.
 * Peers are move-only, and a moved-from peer holds -1, so only one object ever closes a
 * descriptor.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The remaining time is clamped at 0 because poll treats a negative timeout as "wait forever".
// Once the deadline has passed, poll just checks and returns.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Restarts poll after a signal, using a freshly computed remaining time. It returns false on
// timeout or on any other poll error. Readiness also covers error and hang-up events, which the
// caller's next send or recv then reports.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

// A TCP socket bound to 127.0.0.1 on a free port; the port is stored in port.
int BoundLoopbackSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ADD_FAILURE() << "socket: " << errno;
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for any free port.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "bind: " << errno;
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

CLoopbackPeer::CLoopbackPeer(CLoopbackPeer&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

CLoopbackPeer& CLoopbackPeer::operator=(CLoopbackPeer&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed first so it does not leak. The self-check keeps a
    // self-move from closing the object's own socket.
    Close();
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

bool CLoopbackPeer::Send(const std::string& bytes) const {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(m_fd, POLLOUT, deadline)) return false;
    const ssize_t n =
        send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The result can exceed count, since each recv takes up to 4096 bytes. For example, if count is 3
// and the other side sent 10 bytes at once, all 10 come back. The result is shorter on timeout,
// close or error.
std::string CLoopbackPeer::Receive(std::size_t count, int timeoutMs) const {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  char buffer[4096];
  while (received.size() < count && WaitFor(m_fd, POLLIN, deadline)) {
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return received;
}

bool CLoopbackPeer::WaitForEnd(int timeoutMs) const {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  while (WaitFor(m_fd, POLLIN, deadline)) {
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A recv result of 0 means an orderly close. A non-retryable error such as a reset also counts
    // as the end.
    if (n <= 0) return true;  // end of stream or reset
  }
  return false;
}

void CLoopbackPeer::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}

void CLoopbackPeer::Reset() {
  if (m_fd < 0) return;
  const linger abort{1, 0};
  // Linger on with a zero time makes close discard unsent data and send a reset instead of a FIN.
  setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  Close();
}

CLoopbackListener::CLoopbackListener(int backlog) {
  m_fd = BoundLoopbackSocket(m_port);
  // If listen fails, the socket is closed, so every later Accept returns an invalid peer.
  if (m_fd >= 0 && listen(m_fd, backlog) != 0) {
    ADD_FAILURE() << "listen: " << errno;
    Close();
  }
}

CLoopbackPeer CLoopbackListener::Accept(int timeoutMs) const {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (m_fd < 0 || !WaitFor(m_fd, POLLIN, deadline)) return CLoopbackPeer();
  // If accept4 fails it returns -1, so the peer is invalid in that case too.
  return CLoopbackPeer(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
}

void CLoopbackListener::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}

CRefusingPort::CRefusingPort() {
  m_fd = BoundLoopbackSocket(m_port);
}

CRefusingPort::~CRefusingPort() {
  if (m_fd >= 0) close(m_fd);
}
