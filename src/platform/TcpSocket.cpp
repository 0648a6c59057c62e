/*
 * Wraps a POSIX IPv4 TCP client socket. Connect resolves the name and hands the address to
 * ConnectTo. ConnectTo makes a non-blocking socket, applies any keep-alive settings, starts the
 * connect and waits in WaitConnected under a time-out, stop flag and wake descriptor. Only then
 * does it switch the socket to blocking and store it in m_fd. Each send, receive and wait method
 * checks m_fd first. The Now variants pass MSG_DONTWAIT per call, so the descriptor itself stays
 * blocking.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

bool StopSet(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load();
}

// Waits for a non-blocking connect to finish. A refusal ends the wait at once rather than at
// the time-out, and so does a readable wake descriptor; with a stop flag the wait is cut in
// short slices so that it is given up soon after the flag is set.
ETcpConnectResult WaitConnected(int fd, int timeoutMs, int wakeFd, const std::atomic<bool>* stop) {
  using Clock = std::chrono::steady_clock;
  // A steady clock, so changes to the wall clock do not move the deadline.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (StopSet(stop)) return ETcpConnectResult::kStopped;
    // Clamped at 0 because a negative poll time-out would wait without limit once the deadline has
    // passed.
    const auto left = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    // Example: 130 ms left with a stop flag gives polls of 20 ms; without a flag the whole 130 ms
    // goes into one poll.
    const int slice = static_cast<int>(
        stop != nullptr ? std::min<long long>(left, CTcpSocket::kStopCheckMs) : left);
    pollfd entries[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    // Without a wake descriptor only the socket entry is passed, so entries[1].revents stays 0 and
    // the test below ignores it.
    const int ready = poll(entries, wakeFd >= 0 ? 2 : 1, slice);
    // After a signal the loop starts again with the time left recomputed from the deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (ready > 0 && entries[1].revents != 0)) return ETcpConnectResult::kFailed;
    if (ready == 0) {
      // A poll that timed out ends the attempt only when its slice covered all the time left; a
      // shorter slice just means the stop flag is due for another look.
      if (slice >= left) return ETcpConnectResult::kFailed;  // the time-out is over
      continue;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // POLLOUT also wakes on a refused connect, so SO_ERROR is read to tell success from failure.
    const bool connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    return connected ? ETcpConnectResult::kConnected : ETcpConnectResult::kFailed;
  }
}

bool SetIntOption(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

bool ApplyKeepAlive(int fd, const CTcpKeepAlive& keepAlive) {
  // A negative user time-out becomes 0; TCP_USER_TIMEOUT takes an unsigned millisecond count.
  const unsigned userTimeout = static_cast<unsigned>(std::max(keepAlive.userTimeoutMs, 0));
  // && stops at the first option that fails, and the caller then closes the socket.
  return SetIntOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
         SetIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, keepAlive.idleSeconds) &&
         SetIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, keepAlive.intervalSeconds) &&
         SetIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT, keepAlive.probes) &&
         setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0;
}

bool SetBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // Clears only O_NONBLOCK and keeps the other status flags.
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

bool ResolveIPv4(const std::string& host, CIPv4Address& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  // The address length is checked before copying, so a short entry is never read past its end.
  const bool usable = found->ai_addrlen >= sizeof(sockaddr_in);
  if (usable) {
    sockaddr_in first{};
    // Only the first entry of the list is used.
    std::memcpy(&first, found->ai_addr, sizeof first);
    address.networkOrder = first.sin_addr.s_addr;
  }
  freeaddrinfo(found);
  return usable;
}

ETcpConnectResult CTcpSocket::Connect(const std::string& host, int port, int timeoutMs,
                                      const std::atomic<bool>* stop) {
  // Any earlier connection is closed first, even when the look-up then fails.
  Close();
  if (StopSet(stop)) return ETcpConnectResult::kStopped;
  CIPv4Address resolved;
  if (!ResolveIPv4(host, resolved)) return ETcpConnectResult::kUnresolved;
  return ConnectTo(resolved, port, timeoutMs, -1, stop);
}

ETcpConnectResult CTcpSocket::ConnectTo(const CIPv4Address& resolved, int port, int timeoutMs,
                                        int wakeFd, const std::atomic<bool>* stop) {
  Close();
  // A port out of range would otherwise be truncated into some other service's port.
  if (port < 1 || port > 65535) return ETcpConnectResult::kFailed;
  if (StopSet(stop)) return ETcpConnectResult::kStopped;  // the look-up may have been long
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = resolved.networkOrder;
  // The range test above keeps, for example, 70000 from reaching the cast and becoming port 4464.
  address.sin_port = htons(static_cast<uint16_t>(port));

  // Non-blocking, so connect returns at once with EINPROGRESS and the wait can be bounded.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ETcpConnectResult::kFailed;
  // Set before the connect, so that no moment of the connection goes unwatched.
  if (m_keepAlive && !ApplyKeepAlive(fd, *m_keepAlive)) {
    close(fd);
    return ETcpConnectResult::kFailed;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // An interrupted connect goes on in the background, so EINTR is waited for like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) {
      close(fd);
      return ETcpConnectResult::kFailed;
    }
    const ETcpConnectResult waited = WaitConnected(fd, timeoutMs < 0 ? 0 : timeoutMs, wakeFd, stop);
    if (waited != ETcpConnectResult::kConnected) {
      shutdown(fd, SHUT_WR);
      close(fd);
      return waited;
    }
  }
  if (!SetBlocking(fd)) {
    close(fd);
    return ETcpConnectResult::kFailed;
  }
  // Stored only on success, so a failed attempt leaves IsOpen false.
  m_fd = fd;
  return ETcpConnectResult::kConnected;
}

int CTcpSocket::WaitReadable(int ms) const {
  if (m_fd < 0) return -1;
  pollfd entry{m_fd, POLLIN | POLLPRI, 0};
  // A negative ms polls once without waiting here, whereas in Wait it means no limit.
  const int ready = poll(&entry, 1, ms < 0 ? 0 : ms);
  // An interrupted wait reports 0, nothing yet, rather than an error.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  // The end of the stream and errors count as readable: the next receive reports them.
  return (entry.revents & (POLLIN | POLLPRI | POLLHUP | POLLERR)) != 0 ? 1 : 0;
}

long CTcpSocket::Receive(char* buffer, std::size_t size) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t n = recv(m_fd, buffer, size, 0);
    // Retried on a signal so that an interruption is not taken for a closed or failed stream.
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
    // A full send buffer is not an error here but 0 bytes taken.
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

long CTcpSocket::ReceiveNow(char* buffer, std::size_t size) const {
  if (m_fd < 0) return -1;
  for (;;) {
    const ssize_t n = recv(m_fd, buffer, size, MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    // kNothingYet keeps no data yet apart from 0, the peer's orderly close.
    return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingYet : -1;
  }
}

CSocketWait CTcpSocket::Wait(bool forWrite, int wakeFd, int ms) const {
  CSocketWait found;
  if (m_fd < 0) {
    found.failed = true;
    return found;
  }
  // POLLIN is always asked for, so a closing peer is seen even while the caller waits to write.
  pollfd entries[2] = {{m_fd, static_cast<short>(POLLIN | (forWrite ? POLLOUT : 0)), 0},
                       {wakeFd, POLLIN, 0}};
  const int ready = poll(entries, wakeFd >= 0 ? 2 : 1, ms < 0 ? -1 : ms);
  if (ready < 0) {
    // An interrupted wait returns every flag false and not failed, so the caller simply waits
    // again.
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
  // Unlike close, shutdown leaves the descriptor valid, so a thread blocked on it returns without
  // the number being freed for reuse.
  if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
}

void CTcpSocket::Close() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}
