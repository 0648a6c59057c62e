#pragma once

#include <cstdint>
#include <random>
#include <string>

// One connected client. Every wait also watches for the client leaving and for a stop
// request. The client is never read from but its bytes are drained, so closing never turns
// into a reset by accident.
class CClientConnection {
 public:
  explicit CClientConnection(int fd);
  ~CClientConnection();
  CClientConnection(const CClientConnection&) = delete;
  CClientConnection& operator=(const CClientConnection&) = delete;

  bool Gone() const { return m_fd < 0; }

  // Waits until the monotonic deadline (< 0: until the client leaves). False when the client
  // left or a stop was requested.
  bool WaitUntil(std::int64_t deadlineNs);

  // Sends all bytes, in 2-4 pieces 1-3 ms apart when split. False when the client left (the
  // connection is then closed) or a stop was requested.
  bool Send(const std::string& bytes, bool split, std::mt19937& random);

  // Ends the connection cleanly: our side shut, a short wait for the client to close.
  void CloseGracefully();
  // Ends it with a reset (SO_LINGER 0).
  void Reset();

 private:
  bool SendAll(const char* data, std::size_t size);
  bool DrainInput();
  void Drop();

  int m_fd;
};
