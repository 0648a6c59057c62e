/*
 * Lets tests look at sockets from outside the code under test: a loopback port where a connect
 * hangs, the descriptor of this process's socket connected to a given port, and that socket's
 * keep-alive settings. CUnansweredPort opens a listener it never accepts on and fills its queue
 * with non-blocking connects. FindSocketConnectedTo scans /proc/self/fd with getpeername.
 * ReadKeepAlive reads five options with getsockopt.
 */
#include "support/SocketProbe.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Port 0 lets bind pick a free port; the port is stored in network byte order.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

// Each failed system call returns early with m_ready false, so tests must check Ready(); fillers
// opened so far stay in m_fillers for the destructor.
CUnansweredPort::CUnansweredPort() {
  m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Backlog 0 keeps the accept queue as short as the system allows, so few fillers fill it;
  // getsockname then reads back the port that bind picked.
  if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(m_listenFd, 0) != 0 ||
      getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  m_port = ntohs(address.sin_port);
  // Connections that are never accepted fill the queue; the first one left unanswered for
  // 200 ms shows that it is full.
  for (int i = 0; i < 16 && !m_ready; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    m_fillers.push_back(fd);
    const sockaddr_in peer = Loopback(m_port);
    // A connect that completes at once took a queue slot, so the loop moves on to the next filler.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) continue;
    if (errno != EINPROGRESS) return;
    pollfd entry{fd, POLLOUT, 0};
    // A poll result of 0 means the connect stayed pending for 200 ms, the sign of a full queue; 1
    // (taken) or -1 (error) lets the loop try another filler, up to 16.
    m_ready = poll(&entry, 1, 200) == 0;
  }
}

// Closing the pending fillers and then the listener releases the port.
CUnansweredPort::~CUnansweredPort() {
  for (const int fd : m_fillers) close(fd);
  if (m_listenFd >= 0) close(m_listenFd);
}

int FindSocketConnectedTo(int peerPort) {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips the non-numeric entries "." and ".." and the descriptor of the directory stream
    // itself.
    if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // getpeername fails on anything that is not a connected socket, so those descriptors are
    // passed over; the first match wins.
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        peer.sin_family == AF_INET && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
        ntohs(peer.sin_port) == peerPort) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(folder);
  return found;
}

bool ReadKeepAlive(int fd, CSocketKeepAlive& keepAlive) {
  const auto read = [fd](int level, int name, int& value) {
    socklen_t length = sizeof value;
    return getsockopt(fd, level, name, &value, &length) == 0;
  };
  // The && chain stops at the first failed read, leaving later fields at their previous values (-1
  // on a fresh CSocketKeepAlive).
  return read(SOL_SOCKET, SO_KEEPALIVE, keepAlive.enabled) &&
         read(IPPROTO_TCP, TCP_KEEPIDLE, keepAlive.idleSeconds) &&
         read(IPPROTO_TCP, TCP_KEEPINTVL, keepAlive.intervalSeconds) &&
         read(IPPROTO_TCP, TCP_KEEPCNT, keepAlive.probes) &&
         read(IPPROTO_TCP, TCP_USER_TIMEOUT, keepAlive.userTimeoutMs);
}
