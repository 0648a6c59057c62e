#pragma once

#include <cstddef>
#include <string>

// How a connection attempt ended.
enum class ETcpConnectResult {
  kConnected,
  kUnresolved,  // the host name gave no IPv4 address
  kFailed,      // refused, timed out, or the socket could not be made
};

// One IPv4 TCP client socket. Blocking once connected; the connect itself is bounded by a
// time-out. Shutdown may be called from another thread to wake a thread blocked in
// WaitReadable or Receive; Close must not run while another thread uses the socket.
class CTcpSocket {
 public:
  CTcpSocket() = default;
  ~CTcpSocket() { Close(); }
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  // Closes any socket held, then connects to the first IPv4 address of host within
  // timeoutMs (a negative time-out counts as 0).
  ETcpConnectResult Connect(const std::string& host, int port, int timeoutMs);
  bool IsOpen() const { return m_fd >= 0; }

  // 1 data (or the end of the stream, or an error) is waiting, 0 nothing within ms, -1 no
  // socket or the wait failed.
  int WaitReadable(int ms) const;
  // Bytes received (> 0), 0 when the peer closed the stream, -1 on an error.
  long Receive(char* buffer, std::size_t size) const;
  // One send; the platform's count, or -1. Never raises SIGPIPE. With wait false, a send
  // buffer that is full gives -1 at once instead of blocking the caller.
  long Send(const char* bytes, std::size_t length, bool wait = true) const;
  // Ends both directions; a thread blocked on the socket returns at once.
  void Shutdown() const;
  void Close();

 private:
  int m_fd = -1;
};
