#pragma once

#include <vector>

// Sockets seen from the test's side, for checks the code under test keeps to itself.

// A port of 127.0.0.1 where connection requests go unanswered: a listener whose accept queue
// is full, so the system drops further requests and a connect neither succeeds nor fails.
class CUnansweredPort {
 public:
  CUnansweredPort();
  ~CUnansweredPort();
  CUnansweredPort(const CUnansweredPort&) = delete;
  CUnansweredPort& operator=(const CUnansweredPort&) = delete;

  // False when the queue never filled up (the test should skip).
  bool Ready() const { return m_ready; }
  int Port() const { return m_port; }

 private:
  int m_listenFd = -1;
  int m_port = 0;
  bool m_ready = false;
  std::vector<int> m_fillers;
};

// The keep-alive settings of one socket, as the system reports them.
struct CSocketKeepAlive {
  int enabled = -1;  // SO_KEEPALIVE
  int idleSeconds = -1;
  int intervalSeconds = -1;
  int probes = -1;
  int userTimeoutMs = -1;
};

// The descriptor of this process's TCP socket connected to 127.0.0.1:peerPort, or -1.
int FindSocketConnectedTo(int peerPort);
// False when the descriptor is not a TCP socket.
bool ReadKeepAlive(int fd, CSocketKeepAlive& keepAlive);
