/*
 * Connects a box over TCP and reads its lines ended by carriage returns. Open stores the name,
 * host and port under the mutex and then connects. Connect builds a fresh connection and installs
 * it in place of the previous one. The reading thread takes its own copy of the connection pointer
 * for each call. Close and Connect detach the current connection under the lock and shut its
 * socket down when a reader still holds a copy, so the reader wakes with a failed receive.
 * ReadLine clears the connection when a receive fails, unless it has already been replaced.
 */
#include "boxes/TcpComBox.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "base/FormatText.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "platform/TcpSocket.h"

namespace {

constexpr std::size_t kReceiveBufferBytes = 65536;

// The setting is in seconds and is capped at INT_MAX before multiplying, so a huge value cannot
// overflow: 5 gives 5000 ms, and 3000000 gives INT_MAX.
int ConnectionTimeoutMs() {
  const int seconds = AppSettings().GTSenseConnectionTimeout;
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

// The socket and the bytes received but not handed out yet. Only the reading thread uses the
// buffer; a new connection starts with an empty one.
struct CTcpComBox::CConnection {
  CTcpSocket socket;
  std::vector<char> buffer = std::vector<char>(kReceiveBufferBytes);
  std::size_t begin = 0;
  std::size_t end = 0;
};

CTcpComBox::~CTcpComBox() {
  Close();
}

bool CTcpComBox::RequestDisconnect() {
  SetDisconnectRequested(true);
  return Close();
}

bool CTcpComBox::Close() {
  std::shared_ptr<CConnection> connection;
  {
    std::lock_guard lock(m_mutex);
    // Moving the pointer out under the lock makes IsConnected false at once, and later reads see
    // no connection and return -1; Close always returns true.
    connection = std::move(m_connection);
  }
  // Another holder is a read in progress: wake it; its release closes the socket.
  if (connection && connection.use_count() > 1) connection->socket.Shutdown();
  return true;
}

std::shared_ptr<CTcpComBox::CConnection> CTcpComBox::CurrentConnection() const {
  std::lock_guard lock(m_mutex);
  return m_connection;
}

// Comparing the pointers keeps a reader whose connection was already replaced by Connect from
// forgetting the new one.
void CTcpComBox::DropConnection(const std::shared_ptr<CConnection>& connection) {
  std::lock_guard lock(m_mutex);
  if (m_connection == connection) m_connection.reset();
}

// Appends to text rather than replacing it and returns the number of bytes kept; the '\r' is
// consumed, so a following '\n' becomes the first byte of the next line.
int CTcpComBox::ReadLine(std::string& text) {
  const std::shared_ptr<CConnection> connection = CurrentConnection();
  if (!connection) return -1;
  CConnection& c = *connection;
  std::size_t kept = 0;
  bool dropping = false;
  for (;;) {
    // The buffer is refilled only once every byte in it has been handed out, and it restarts at
    // offset 0.
    if (c.begin == c.end) {
      const long received = c.socket.Receive(c.buffer.data(), c.buffer.size());
      if (received <= 0) {  // closed by the peer, failed, or shut down by a close
        DropConnection(connection);
        return -1;
      }
      c.begin = 0;
      c.end = static_cast<std::size_t>(received);
    }
    const char* first = c.buffer.data() + c.begin;
    const std::size_t available = c.end - c.begin;
    const char* cr = static_cast<const char*>(std::memchr(first, '\r', available));
    const std::size_t length = cr != nullptr ? static_cast<std::size_t>(cr - first) : available;
    // Bytes beyond the limit are skipped, yet begin still advances by the whole length, so the
    // tail is consumed and never read as a new line; with kept 1048570 and 20 bytes up to '\r', 6
    // are kept and 14 dropped; dropping limits the log to one message per line.
    const std::size_t take = std::min(length, kMaxLineBytes - kept);
    text.append(first, take);
    kept += take;
    if (take < length && !dropping) {
      dropping = true;
      LogFormat("Box", 0,
                "## %s : Line of more than %d bytes from the box, the rest of it is dropped",
                GetLabel().c_str(), static_cast<int>(kMaxLineBytes));
    }
    c.begin += length;
    if (cr != nullptr) {
      ++c.begin;
      return static_cast<int>(kept);
    }
  }
}

int CTcpComBox::WaitReadable(int ms) {
  const std::shared_ptr<CConnection> connection = CurrentConnection();
  if (!connection) return -1;
  // Bytes already buffered may hold a whole line, so they count as readable without waiting on the
  // socket.
  if (connection->begin != connection->end) return 1;
  return connection->socket.WaitReadable(ms);
}

std::string CTcpComBox::ShortHost() const {
  const std::size_t dot = m_host.rfind('.');
  return dot == std::string::npos ? m_host : m_host.substr(dot + 1);
}

std::string CTcpComBox::GetLabel() const {
  std::lock_guard lock(m_mutex);
  return FormatText("[%s:%d %s]", ShortHost().c_str(), m_port, m_name.c_str());
}

std::string CTcpComBox::GetId() const {
  std::lock_guard lock(m_mutex);
  return FormatText("%s-%d-%s", ShortHost().c_str(), m_port, m_name.c_str());
}

int CTcpComBox::Write(const char* bytes, int length) {
  const std::shared_ptr<CConnection> connection = CurrentConnection();
  // A negative length is refused; otherwise the socket's send result is returned as an int.
  if (!connection || length < 0) return -1;
  return static_cast<int>(connection->socket.Send(bytes, static_cast<std::size_t>(length)));
}

bool CTcpComBox::HasPort() const {
  std::lock_guard lock(m_mutex);
  return m_port != 0;
}

bool CTcpComBox::Open(const std::string& name, const std::string& host, int port,
                      std::string& error) {
  SetParameters(name, host, port);
  return Connect(error);
}

bool CTcpComBox::Connect(std::string& error) {
  Close();  // a failed attempt leaves no socket, whatever was open before
  std::string host;
  int port = 0;
  {
    std::lock_guard lock(m_mutex);
    host = m_host;
    port = m_port;
  }
  auto connection = std::make_shared<CConnection>();
  connection->socket.SetKeepAlive(kKeepAlive);
  // The lock is not held while connecting, so other threads can query the box meanwhile; StopFlag
  // lets the attempt end early as kStopped.
  switch (connection->socket.Connect(host, port, ConnectionTimeoutMs(), StopFlag())) {
    case ETcpConnectResult::kUnresolved:
      error = "Error gethostbyname";
      return false;
    case ETcpConnectResult::kFailed:
    case ETcpConnectResult::kStopped:  // the user is going away: the attempt did not connect
      error = "Unable to Connect";
      return false;
    case ETcpConnectResult::kConnected:
      break;
  }
  std::shared_ptr<CConnection> previous;
  {
    std::lock_guard lock(m_mutex);
    // Another thread may have connected since the Close above, so the replaced connection gets the
    // same shutdown treatment as in Close.
    previous = std::exchange(m_connection, std::move(connection));
  }
  if (previous && previous.use_count() > 1) previous->socket.Shutdown();
  // The disconnect request is cleared only after a successful connection.
  SetDisconnectRequested(false);
  return true;
}

bool CTcpComBox::IsConfigured() const {
  std::lock_guard lock(m_mutex);
  return m_port != 0 && !m_host.empty();
}

bool CTcpComBox::IsActive() const {
  return IsConnected() || IsConnecting();
}

bool CTcpComBox::IsConnected() const {
  std::lock_guard lock(m_mutex);
  return m_connection != nullptr;
}

void CTcpComBox::SetParameters(const std::string& name, const std::string& host, int port) {
  std::lock_guard lock(m_mutex);
  m_name = name;
  m_host = host;
  m_port = port;
}

void CTcpComBox::GetParameters(std::string& name, std::string& host, int& port) const {
  std::lock_guard lock(m_mutex);
  name = m_name;
  host = m_host;
  port = m_port;
}

std::string CTcpComBox::GetHost() const {
  std::lock_guard lock(m_mutex);
  return m_host;
}

int CTcpComBox::GetPort() const {
  std::lock_guard lock(m_mutex);
  return m_port;
}
