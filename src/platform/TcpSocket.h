#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// A peer whose cable is pulled sends nothing and closes nothing: probes after 5 s of silence,
// every 2 s, and 3 unanswered end the connection, so its reader sees the end after about 11 s;
// data sent to it gives up after as long. The box link and the race-management link use it.
inline constexpr CTcpKeepAlive kDeadPeerKeepAlive{5, 2, 3, 11000};

// An IPv4 address as a host-name look-up gives it, in network byte order.
struct CIPv4Address {
  std::uint32_t networkOrder = 0;
};

// The first IPv4 address of a host name or dotted address; false when there is none. May
// block for as long as the system's name service takes; nothing can interrupt it.
bool ResolveIPv4(const std::string& host, CIPv4Address& address);

// What one wait on a socket and a wake-up descriptor found.
struct CSocketWait {
  bool readable = false;  // data, the end of the stream or an error: the next receive says
  bool writable = false;
  bool woken = false;
  bool failed = false;  // no socket, or the wait itself failed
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
  // The same with the address already looked up. A wake descriptor (>= 0) that becomes
  // readable ends the wait at once, as a failure.
  ETcpConnectResult ConnectTo(const CIPv4Address& address, int port, int timeoutMs, int wakeFd = -1,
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
  // The same without ever blocking: bytes taken (0 when the send buffer is full), or -1.
  long SendNow(const char* bytes, std::size_t length) const;
  // Without blocking: bytes received (> 0), 0 when the peer closed the stream, -1 on an error,
  // kNothingYet when no byte is waiting.
  static constexpr long kNothingYet = -2;
  long ReceiveNow(char* buffer, std::size_t size) const;
  // Waits up to ms (a negative value: without limit) for the socket to be readable, or
  // writable when forWrite, or for wakeFd (when >= 0) to be readable.
  CSocketWait Wait(bool forWrite, int wakeFd, int ms) const;
  // Caps the system's send buffer (it no longer grows by itself); false on failure.
  bool SetSendBuffer(int bytes) const;
  // Ends both directions; a thread blocked on the socket returns at once.
  void Shutdown() const;
  void Close();

 private:
  int m_fd = -1;
  std::optional<CTcpKeepAlive> m_keepAlive;
};
