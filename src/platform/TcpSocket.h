#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

// How a connection attempt ended.
enum class ETcpConnectResult {
  kConnected,
  kUnresolved,  // the host name gave no IPv4 address
  kFailed,      // refused, timed out, or the socket could not be made
  kStopped,     // given up because the caller's stop flag was set
};

// Noticing a peer that went silent without closing (a pulled cable, a box switched off):
// after idleSeconds without traffic the system sends a probe every intervalSeconds, and once
// probes of them go unanswered, or data sent stays unacknowledged for userTimeoutMs, the
// connection ends and a waiting Receive returns -1.
struct CTcpKeepAlive {
  int idleSeconds = 0;
  int intervalSeconds = 0;
  int probes = 0;
  int userTimeoutMs = 0;
};

// One IPv4 TCP client socket. Blocking once connected; the connect itself is bounded by a
// time-out and, when the caller gives one, by a stop flag. Shutdown may be called from another
// thread to wake a thread blocked in WaitReadable or Receive; Close must not run while another
// thread uses the socket.
class CTcpSocket {
 public:
  // A connect attempt looks at the caller's stop flag at least this often.
  static constexpr int kStopCheckMs = 20;

  CTcpSocket() = default;
  ~CTcpSocket() { Close(); }
  CTcpSocket(const CTcpSocket&) = delete;
  CTcpSocket& operator=(const CTcpSocket&) = delete;

  // Dead-peer detection for the connections made after this call; none by default.
  void SetKeepAlive(const CTcpKeepAlive& keepAlive) { m_keepAlive = keepAlive; }

  // Closes any socket held, then connects to the first IPv4 address of host within
  // timeoutMs (a negative time-out counts as 0). With a stop flag, an attempt is not begun
  // while it is set and is given up within kStopCheckMs once it is; the name look-up itself
  // cannot be interrupted and runs to its end.
  ETcpConnectResult Connect(const std::string& host, int port, int timeoutMs,
                            const std::atomic<bool>* stop = nullptr);
  bool IsOpen() const { return m_fd >= 0; }

  // 1 data (or the end of the stream, or an error) is waiting, 0 nothing within ms, -1 no
  // socket or the wait failed.
  int WaitReadable(int ms) const;
  // Bytes received (> 0), 0 when the peer closed the stream, -1 on an error (a dead peer
  // noticed by the keep-alive included).
  long Receive(char* buffer, std::size_t size) const;
  // One send; the platform's count, or -1. Never raises SIGPIPE. With wait false, a send
  // buffer that is full gives -1 at once instead of blocking the caller.
  long Send(const char* bytes, std::size_t length, bool wait = true) const;
  // Ends both directions; a thread blocked on the socket returns at once.
  void Shutdown() const;
  void Close();

 private:
  int m_fd = -1;
  std::optional<CTcpKeepAlive> m_keepAlive;
};
