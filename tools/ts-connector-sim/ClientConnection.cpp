#include "ClientConnection.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "Clock.h"
#include "StopSignals.h"

namespace {

// How long a clean close waits for the client to close its side.
constexpr std::int64_t kCloseWaitNs = 1'000'000'000;
// How long a reset waits for the bytes before it to be acknowledged.
constexpr std::int64_t kFlushWaitNs = 500'000'000;

}  // namespace

CClientConnection::CClientConnection(int fd) : m_fd(fd) {
  // Lines go out as soon as they are written: the send log's times mean something and split
  // pieces really travel apart.
  const int on = 1;
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

CClientConnection::~CClientConnection() {
  Drop();
}

void CClientConnection::Drop() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

// Reads and forgets whatever the client sent. False when it closed or failed.
bool CClientConnection::DrainInput() {
  char scratch[4096];
  for (;;) {
    const ssize_t got = recv(m_fd, scratch, sizeof scratch, 0);
    if (got > 0) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

bool CClientConnection::WaitUntil(std::int64_t deadlineNs) {
  while (m_fd >= 0) {
    pollfd waited{m_fd, POLLIN, 0};
    switch (WaitForEvents(&waited, 1, deadlineNs)) {
      case EWaitResult::kTimeout:
        return true;
      case EWaitResult::kStopped:
        return false;
      case EWaitResult::kError:
        Drop();
        return false;
      case EWaitResult::kReady:
        if (!DrainInput()) Drop();
        break;
    }
  }
  return false;
}

bool CClientConnection::SendAll(const char* data, std::size_t size) {
  while (size > 0 && m_fd >= 0) {
    const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      Drop();
      return false;
    }
    // The client reads slower than we send: wait for room, still watching for its leaving.
    pollfd waited{m_fd, POLLOUT | POLLIN, 0};
    const EWaitResult result = WaitForEvents(&waited, 1, -1);
    if (result == EWaitResult::kStopped) return false;
    if (result == EWaitResult::kError || (waited.revents & (POLLERR | POLLHUP)) != 0 ||
        ((waited.revents & POLLIN) != 0 && !DrainInput())) {
      Drop();
      return false;
    }
  }
  return m_fd >= 0;
}

bool CClientConnection::Send(const std::string& bytes, bool split, std::mt19937& random) {
  if (!split || bytes.size() < 2) return SendAll(bytes.data(), bytes.size());

  const int pieces = std::min<int>(std::uniform_int_distribution<int>(2, 4)(random),
                                   static_cast<int>(bytes.size()));
  std::vector<std::size_t> cuts;
  std::uniform_int_distribution<std::size_t> cutAt(1, bytes.size() - 1);
  while (static_cast<int>(cuts.size()) < pieces - 1) {
    const std::size_t cut = cutAt(random);
    if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) cuts.push_back(cut);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(bytes.size());

  std::uniform_int_distribution<int> pauseUs(1000, 3000);
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    if (start > 0 && !WaitUntil(MonotonicNs() + std::int64_t{pauseUs(random)} * 1000)) {
      return false;
    }
    if (!SendAll(bytes.data() + start, cut - start)) return false;
    start = cut;
  }
  return true;
}

void CClientConnection::CloseGracefully() {
  if (m_fd < 0) return;
  shutdown(m_fd, SHUT_WR);
  // Waiting for the client's own close (or the short deadline) ends in Drop either way.
  WaitUntil(MonotonicNs() + kCloseWaitNs);
  Drop();
}

void CClientConnection::Reset() {
  if (m_fd < 0) return;
  // A reset throws away what is still unacknowledged: let the bytes sent so far reach the
  // client first, so it sees a line cut in the middle and not a line that never began.
  const std::int64_t deadline = MonotonicNs() + kFlushWaitNs;
  int unsent = 0;
  while (ioctl(m_fd, SIOCOUTQ, &unsent) == 0 && unsent > 0 && MonotonicNs() < deadline) {
    if (!WaitUntil(MonotonicNs() + 1'000'000)) return;
  }
  const linger immediate{1, 0};
  setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
  Drop();
}
