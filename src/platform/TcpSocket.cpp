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

bool ResolveIPv4(const std::string& host, sockaddr_in& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  const bool usable = found->ai_addrlen >= sizeof address;
  if (usable) std::memcpy(&address, found->ai_addr, sizeof address);
  freeaddrinfo(found);
  return usable;
}

// Waits for a non-blocking connect to finish; true once it is established. A refusal ends
// the wait at once rather than at the time-out.
bool WaitConnected(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{fd, POLLOUT, 0};
    const int ready = poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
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

ETcpConnectResult CTcpSocket::Connect(const std::string& host, int port, int timeoutMs) {
  Close();
  sockaddr_in address{};
  if (!ResolveIPv4(host, address)) return ETcpConnectResult::kUnresolved;
  // A port out of range would otherwise be truncated into some other service's port.
  if (port < 1 || port > 65535) return ETcpConnectResult::kFailed;
  address.sin_port = htons(static_cast<uint16_t>(port));

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ETcpConnectResult::kFailed;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      close(fd);
      return ETcpConnectResult::kFailed;
    }
    if (!WaitConnected(fd, timeoutMs < 0 ? 0 : timeoutMs)) {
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

void CTcpSocket::Shutdown() const {
  if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
}

void CTcpSocket::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}
