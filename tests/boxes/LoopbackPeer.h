#pragma once

#include <string>

// The box's side of a link in tests: plain POSIX sockets on 127.0.0.1 only, every wait
// bounded.

// One accepted connection.
class CLoopbackPeer {
 public:
  explicit CLoopbackPeer(int fd = -1) : m_fd(fd) {}
  ~CLoopbackPeer() { Close(); }
  CLoopbackPeer(CLoopbackPeer&& other) noexcept;
  CLoopbackPeer& operator=(CLoopbackPeer&& other) noexcept;
  CLoopbackPeer(const CLoopbackPeer&) = delete;
  CLoopbackPeer& operator=(const CLoopbackPeer&) = delete;

  bool Valid() const { return m_fd >= 0; }
  // Sends every byte; false on an error or when the other side stops reading for 10 s.
  bool Send(const std::string& bytes) const;
  // Waits for what the other side sends until count bytes came, it closed, or the time ran out.
  std::string Receive(std::size_t count, int timeoutMs) const;
  // True when the other side's end of the stream arrives within timeoutMs (bytes before it
  // are read and dropped).
  bool WaitForEnd(int timeoutMs) const;
  // An orderly close (FIN).
  void Close();
  // An abortive close: the other side sees a reset.
  void Reset();

 private:
  int m_fd = -1;
};

// A listening socket on 127.0.0.1 with a port of the system's choice.
class CLoopbackListener {
 public:
  explicit CLoopbackListener(int backlog = 8);
  ~CLoopbackListener() { Close(); }
  CLoopbackListener(const CLoopbackListener&) = delete;
  CLoopbackListener& operator=(const CLoopbackListener&) = delete;

  int Port() const { return m_port; }
  // The next connection, or an invalid peer when none came within timeoutMs.
  CLoopbackPeer Accept(int timeoutMs = 5000) const;
  void Close();

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A port of 127.0.0.1 where nothing listens: bound (so no one else takes it) but not
// listening, so a connection is refused.
class CRefusingPort {
 public:
  CRefusingPort();
  ~CRefusingPort();
  CRefusingPort(const CRefusingPort&) = delete;
  CRefusingPort& operator=(const CRefusingPort&) = delete;

  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};
