/*
 * Opens a non-blocking listening socket bound to the loopback address and hands out accepted
 * clients one at a time. Open must succeed before Accept. Accept blocks in WaitForEvents, so stop
 * requests reach it. Both the listener and each client are close-on-exec and non-blocking.
 */
#include "Listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "PeerSignals.h"

CListener::~CListener() {
  if (m_fd >= 0) close(m_fd);
}

bool CListener::Open(int port, int receiveBuffer, std::string& error) {
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_fd < 0) {
    error = std::string("cannot create a socket: ") + std::strerror(errno);
    return false;
  }
  const int on = 1;
  // Lets a restarted simulator bind the same port while old connections still linger.
  setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Set before listening, so the window that clients see starts small.
  if (receiveBuffer > 0) {
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // getsockname reads back the bound address, which holds the kernel-chosen port when port is 0.
  if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 8) != 0 ||
      getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return false;
  }
  m_port = ntohs(address.sin_port);
  return true;
}

int CListener::Accept() {
  for (;;) {
    pollfd waited{m_fd, POLLIN, 0};
    const EWaitResult result = WaitForEvents(&waited, 1, -1);
    if (result == EWaitResult::kStopped) return -1;
    // Timeouts, close requests and wait errors all go back to waiting.
    if (result != EWaitResult::kReady) continue;
    const int client = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client >= 0) return client;
    // A client that left before being accepted, or a transient failure: wait for the next.
  }
}
