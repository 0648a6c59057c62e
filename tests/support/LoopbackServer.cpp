#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

CLoopbackServer::CLoopbackServer(int receiveBuffer) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Set before listening, so accepted sockets inherit it and the window starts small.
  if (receiveBuffer > 0) {
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname then reads it back into m_port.
  address.sin_port = 0;
  ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(m_listenFd, 4);
  socklen_t length = sizeof address;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
}

CLoopbackServer::~CLoopbackServer() {
  CloseClient();
  StopListening();
}

bool CLoopbackServer::Accept(std::chrono::milliseconds deadline) {
  CloseClient();
  m_received.clear();
  if (m_listenFd < 0) return false;
  pollfd ready{m_listenFd, POLLIN, 0};
  // Only a ready listener gives 1; a timeout or poll error returns false without accepting.
  if (::poll(&ready, 1, static_cast<int>(deadline.count())) != 1) return false;
  m_clientFd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  return m_clientFd >= 0;
}

bool CLoopbackServer::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (m_clientFd >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return rather than SIGPIPE; EINTR just
    // retries.
    const ssize_t n = ::send(m_clientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return m_clientFd >= 0;
}

std::string CLoopbackServer::Receive(std::size_t until, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // Stops once at least until bytes are in, possibly more, since each recv takes up to 4096 bytes.
  while (m_clientFd >= 0 && m_received.size() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{m_clientFd, POLLIN, 0};  // a deadline already passed still takes what is there
    // A negative time left is clamped to 0, so poll still reports data already there.
    if (::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) != 1) break;
    char buffer[4096];
    const ssize_t n = ::recv(m_clientFd, buffer, sizeof buffer, 0);
    // Zero means the peer closed; an error ends the wait the same way.
    if (n <= 0) break;
    m_received.append(buffer, static_cast<std::size_t>(n));
  }
  return m_received;
}

bool CLoopbackServer::WaitClientClosed(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (m_clientFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{m_clientFd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) != 1) return false;
    char buffer[4096];
    const ssize_t n = ::recv(m_clientFd, buffer, sizeof buffer, 0);
    // Any recv result of zero or below counts as closed, errors included.
    if (n <= 0) return true;
    m_received.append(buffer, static_cast<std::size_t>(n));
  }
  return false;
}

void CLoopbackServer::CloseClient() {
  if (m_clientFd >= 0) ::close(m_clientFd);
  // Set to -1 even when already closed, so a second call closes nothing twice.
  m_clientFd = -1;
}

void CLoopbackServer::StopListening() {
  if (m_listenFd >= 0) ::close(m_listenFd);
  m_listenFd = -1;
}
