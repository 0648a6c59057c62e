#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Waits for a non-blocking connect to finish; true once it is established. A refusal ends
// the wait at once rather than at the time-out, and so does a readable wake descriptor.
bool WaitConnected(int fd, int timeoutMs, int wakeFd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entries[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(entries, wakeFd >= 0 ? 2 : 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || entries[1].revents != 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
}

bool SetBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

bool ResolveIPv4(const std::string& host, CIPv4Address& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const bool usable = found->ai_addrlen >= sizeof(sockaddr_in);
  if (usable) {
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    address.networkOrder = first.sin_addr.s_addr;
  }
  freeaddrinfo(found);
  return usable;
}

ETcpConnectResult CTcpSocket::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  CIPv4Address resolved;
  if (!ResolveIPv4(host, resolved)) return ETcpConnectResult::kUnresolved;
  return ConnectTo(resolved, port, timeoutMs);
}

ETcpConnectResult CTcpSocket::ConnectTo(const CIPv4Address& resolved, int port, int timeoutMs,
                                        int wakeFd) {
  Close();
  // A port out of range would otherwise be truncated into some other service's port.
  if (port < 1 || port > 65535) return ETcpConnectResult::kFailed;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = resolved.networkOrder;
  address.sin_port = htons(static_cast<uint16_t>(port));

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ETcpConnectResult::kFailed;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      close(fd);
      return ETcpConnectResult::kFailed;
    }
    if (!WaitConnected(fd, timeoutMs < 0 ? 0 : timeoutMs, wakeFd)) {
      shutdown(fd, SHUT_WR);
      close(fd);
      return ETcpConnectResult::kFailed;
    }
  }
  if (!SetBlocking(fd)) {
    close(fd);
    return ETcpConnectResult::kFailed;
  }
  m_fd = fd;
  return ETcpConnectResult::kConnected;
}

int CTcpSocket::WaitReadable(int ms) const {
  if (m_fd < 0) return -1;
  pollfd entry{m_fd, POLLIN | POLLPRI, 0};
  const int ready = poll(&entry, 1, ms < 0 ? 0 : ms);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  // The end of the stream and errors count as readable: the next receive reports them.
  return (entry.revents & (POLLIN | POLLPRI | POLLHUP | POLLERR)) != 0 ? 1 : 0;
}

long CTcpSocket::Receive(char* buffer, std::size_t size) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t n = recv(m_fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<long>(n);
  }
}

long CTcpSocket::Send(const char* bytes, std::size_t length, bool wait) const {
  if (m_fd < 0) return -1;
  // A peer that has gone would otherwise end the whole program with SIGPIPE.
  const ssize_t n = send(m_fd, bytes, length, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
  return n < 0 ? -1 : static_cast<long>(n);
}

long CTcpSocket::SendNow(const char* bytes, std::size_t length) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t n = send(m_fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

long CTcpSocket::ReceiveNow(char* buffer, std::size_t size) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t n = recv(m_fd, buffer, size, MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingYet : -1;
  }
}

CSocketWait CTcpSocket::Wait(bool forWrite, int wakeFd, int ms) const {
  CSocketWait found;
  if (m_fd < 0) {
    found.failed = true;
    return found;
  }
  pollfd entries[2] = {{m_fd, static_cast<short>(POLLIN | (forWrite ? POLLOUT : 0)), 0},
                       {wakeFd, POLLIN, 0}};
  const int ready = poll(entries, wakeFd >= 0 ? 2 : 1, ms < 0 ? -1 : ms);
  if (ready < 0) {
    found.failed = errno != EINTR;
    return found;
  }
  // The end of the stream and errors count as readable: the next receive reports them.
  found.readable = (entries[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  found.writable = (entries[0].revents & POLLOUT) != 0;
  found.woken = wakeFd >= 0 && entries[1].revents != 0;
  return found;
}

bool CTcpSocket::SetSendBuffer(int bytes) const {
  return m_fd >= 0 && setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

void CTcpSocket::Shutdown() const {
  if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
}

void CTcpSocket::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}
