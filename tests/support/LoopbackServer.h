#pragma once

#include <chrono>
#include <ctime>
#include <string>

// A TCP server on 127.0.0.1 for tests that need a real peer: listens on a free port, accepts
// one client at a time, sends bytes, closes. Every wait has a deadline.
class CLoopbackServer {
 public:
  // receiveBuffer > 0 sets the accepted clients' receive buffer (SO_RCVBUF), to stand for a
  // peer that reads slowly.
  explicit CLoopbackServer(int receiveBuffer = 0);
  ~CLoopbackServer();
  CLoopbackServer(const CLoopbackServer&) = delete;
  CLoopbackServer& operator=(const CLoopbackServer&) = delete;

  int Port() const { return m_port; }
  // Waits for the next client; false when none came in time.
  bool Accept(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  bool Send(const std::string& bytes);
  // Reads what the client sent until `until` bytes came, the client closed, or the deadline
  // passed; returns everything read so far on this connection.
  std::string Receive(std::size_t until,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // True when the client closed its side within the deadline.
  bool WaitClientClosed(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Closes the client's connection (the listening socket stays).
  void CloseClient();
  // Stops listening: new connections are refused.
  void StopListening();

 private:
  int m_listenFd = -1;
  int m_clientFd = -1;
  int m_port = 0;
  std::string m_received;
};

// Polls a condition every 5 ms until it holds or the deadline passes.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct timespec pause {
      0, 5'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return true;
}
