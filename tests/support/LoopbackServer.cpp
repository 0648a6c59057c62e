#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

CLoopbackServer::CLoopbackServer() {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
  if (m_listenFd < 0) return false;
  pollfd ready{m_listenFd, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(deadline.count())) != 1) return false;
  m_clientFd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  return m_clientFd >= 0;
}

bool CLoopbackServer::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (m_clientFd >= 0 && done < bytes.size()) {
    const ssize_t n = ::send(m_clientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return m_clientFd >= 0;
}

void CLoopbackServer::CloseClient() {
  if (m_clientFd >= 0) ::close(m_clientFd);
  m_clientFd = -1;
}

void CLoopbackServer::StopListening() {
  if (m_listenFd >= 0) ::close(m_listenFd);
  m_listenFd = -1;
}
