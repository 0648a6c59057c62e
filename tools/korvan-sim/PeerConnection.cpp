/*
 * Wraps one accepted descriptor. Reads go through the line splitter, sends loop until every byte
 * is out, and every wait runs through WaitForEvents so stop and close requests interrupt it. Once
 * the descriptor is dropped (m_fd < 0), reads and sends report kGone. The destructor drops it too,
 * so the object owns the descriptor.
 */
#include "PeerConnection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "MonotonicClock.h"
#include "PeerSignals.h"

namespace {

// How long a clean close waits for the client to close its side.
constexpr std::int64_t kCloseWaitNs = 1'000'000'000;

}  // namespace

CPeerConnection::CPeerConnection(int fd) : m_fd(fd) {
  // Each answer goes out as soon as it is written, as a peer answering one request at a time.
  const int on = 1;
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

CPeerConnection::~CPeerConnection() {
  Drop();
}

void CPeerConnection::Drop() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

EConnectionEvent CPeerConnection::ReadLines(std::vector<std::string>& lines) {
  while (m_fd >= 0) {
    pollfd waited{m_fd, POLLIN, 0};
    switch (WaitForEvents(&waited, 1, -1)) {
      case EWaitResult::kStopped:
        return EConnectionEvent::kStopped;
      case EWaitResult::kCloseRequested:
        return EConnectionEvent::kCloseRequested;
      case EWaitResult::kError:
        Drop();
        return EConnectionEvent::kGone;
      case EWaitResult::kTimeout:
      case EWaitResult::kReady:
        break;
    }
    char buffer[16384];
    const ssize_t got = recv(m_fd, buffer, sizeof buffer, 0);
    if (got > 0) {
      m_splitter.Feed(buffer, static_cast<std::size_t>(got), lines);
      // Returns only when a line is complete; bytes that end mid-line wait for more.
      if (!lines.empty()) return EConnectionEvent::kDone;
      continue;
    }
    // Readiness can be spurious on a non-blocking socket, so EAGAIN just waits again.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    // Reached when recv returns 0 (the client closed) or on a hard error; clearing m_fd ends the
    // loop with kGone.
    Drop();
  }
  return EConnectionEvent::kGone;
}

EConnectionEvent CPeerConnection::Send(const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    if (m_fd < 0) return EConnectionEvent::kGone;
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
    const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      Drop();
      return EConnectionEvent::kGone;
    }
    // The send buffer is full, or nothing was taken: wait until it has room.
    pollfd waited{m_fd, POLLOUT, 0};
    switch (WaitForEvents(&waited, 1, -1)) {
      case EWaitResult::kStopped:
        return EConnectionEvent::kStopped;
      case EWaitResult::kCloseRequested:
        return EConnectionEvent::kCloseRequested;
      case EWaitResult::kError:
        Drop();
        return EConnectionEvent::kGone;
      case EWaitResult::kTimeout:
      case EWaitResult::kReady:
        if ((waited.revents & (POLLERR | POLLHUP)) != 0) {
          Drop();
          return EConnectionEvent::kGone;
        }
        break;
    }
  }
  return EConnectionEvent::kDone;
}

void CPeerConnection::CloseGracefully() {
  if (m_fd < 0) return;
  shutdown(m_fd, SHUT_WR);
  const std::int64_t deadline = MonotonicNs() + kCloseWaitNs;
  for (;;) {
    pollfd waited{m_fd, POLLIN, 0};
    const EWaitResult result = WaitForEvents(&waited, 1, deadline);
    // A close request during the close is taken and ignored; a stop, the deadline or an error ends
    // the wait.
    if (result == EWaitResult::kCloseRequested) continue;
    if (result != EWaitResult::kReady) break;
    char scratch[4096];
    const ssize_t got = recv(m_fd, scratch, sizeof scratch, 0);
    // Stops at end of stream (the client closed) or on a hard error; leftover bytes are read and
    // dropped.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      break;
    }
  }
  Drop();
}
