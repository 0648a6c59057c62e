#include "racelink/DirectConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/TcpSocket.h"
#include "racelink/DirectText.h"

namespace {

using namespace std::chrono_literals;

// One established connection. Shared by the link and the reader, so a stop can shut it down
// (waking the reader) while only the reader, when it lets go, closes it.
struct CDirectConnectionRecord {
  CTcpSocket socket;
  std::mutex sendMutex;   // each command leaves in one piece, whatever thread sends it
  std::mutex closeMutex;  // a stop's shutdown never meets the reader's close
};

class CDirectLink {
 public:
  ~CDirectLink() { Stop(); }

  void SetHost(IDirectConnectionHost* host) {
    std::lock_guard lock(m_hostMutex);
    m_host = host;
  }

  void Start(const std::string& host, int port, int reconnectSeconds) {
    std::lock_guard control(m_controlMutex);
    if (m_threadRunning) return;
    if (m_thread.joinable()) m_thread.join();  // ended on its own
    {
      std::lock_guard lock(m_mutex);
      m_hostName = host;
      m_port = port;
      m_reconnectSeconds = reconnectSeconds;
      m_stop = false;
    }
    m_ending = false;
    m_threadRunning = true;
    m_thread = std::thread([this] { Run(); });
  }

  void Stop() {
    std::lock_guard control(m_controlMutex);
    std::shared_ptr<CDirectConnectionRecord> record;
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      record = std::move(m_connection);
    }
    m_wake.notify_all();
    if (record) {  // the reader returns from its receive
      std::lock_guard closing(record->closeMutex);
      record->socket.Shutdown();
    }
    if (m_thread.joinable()) m_thread.join();
  }

  bool Send(const std::string& text) {
    std::shared_ptr<CDirectConnectionRecord> record;
    {
      std::lock_guard lock(m_mutex);
      record = m_connection;
    }
    if (!record || !m_connected) return false;
    const std::string line = text + "\r\n";
    std::lock_guard lock(record->sendMutex);
    // Never waits for a race-management program that stopped reading: the caller may be a
    // box thread, which must go on reading its box. Such a command is lost, like any short
    // send.
    return record->socket.Send(line.data(), line.size(), false) > 0;
  }

  bool IsConnected() const { return m_connected; }
  bool IsConnecting() const { return m_threadRunning && !m_connected && !m_ending; }

 private:
  void Post(int state) {
    std::lock_guard lock(m_hostMutex);
    if (m_host) m_host->PostDirectStatus(state);
  }

  void PostText(std::string line) {
    std::lock_guard lock(m_hostMutex);
    if (m_host) m_host->PostDirectText(std::move(line));
  }

  bool Stopped() {
    std::lock_guard lock(m_mutex);
    return m_stop;
  }

  // Tries until connected or stopped; the socket, or null.
  std::shared_ptr<CDirectConnectionRecord> ConnectWithRetry() {
    for (;;) {
      std::string host;
      int port = 0;
      int reconnectSeconds = 0;
      {
        std::lock_guard lock(m_mutex);
        if (m_stop || m_port == 0) return nullptr;
        host = m_hostName;
        port = m_port;
        reconnectSeconds = m_reconnectSeconds;
      }
      Post(kDirectAttempt);
      auto record = std::make_shared<CDirectConnectionRecord>();
      if (record->socket.Connect(host, port, kDirectConnectTimeoutSeconds * 1000) ==
          ETcpConnectResult::kConnected) {
        return record;
      }
      Post(kDirectNotConnected);
      std::unique_lock lock(m_mutex);
      m_wake.wait_for(lock, std::chrono::seconds(std::max(reconnectSeconds, 0)),
                      [this] { return m_stop; });
    }
  }

  // Blocks until a whole line came: its text (without the line feed, cut at 2047 bytes), or
  // nothing when the link ended.
  bool ReceiveLine(CDirectConnectionRecord& record, std::string& line) {
    line.clear();
    for (;;) {
      if (m_begin == m_end) {
        const long received = record.socket.Receive(m_buffer, sizeof m_buffer);
        if (received <= 0) return false;
        m_begin = 0;
        m_end = static_cast<std::size_t>(received);
      }
      while (m_begin < m_end) {
        const char c = m_buffer[m_begin++];
        if (c == '\n') return true;
        // The rest of an over-long line is dropped up to its line feed.
        if (line.size() < kDirectLineMax) line.push_back(c);
      }
    }
  }

  void Run() {
    std::shared_ptr<CDirectConnectionRecord> record = ConnectWithRetry();
    bool published = false;
    if (record) {
      std::lock_guard lock(m_mutex);
      if (!m_stop) {
        m_connection = record;
        published = true;
      }
    }
    if (published) {
      m_begin = m_end = 0;
      m_connected = true;
      Post(kDirectConnected);
      std::string line;
      while (ReceiveLine(*record, line) && !Stopped()) {
        if (!line.empty()) PostText(MakeDirectText(line));
      }
      // No longer "connecting" either: the main window reads the state when it handles the
      // message, and this thread does not try again.
      m_ending = true;
      m_connected = false;
      {
        std::lock_guard lock(m_mutex);
        if (m_connection == record) m_connection.reset();
      }
      Post(kDirectNotConnected);
    }
    // The reader closes the socket: a stop only shut it down.
    if (record) {
      std::scoped_lock lock(record->sendMutex, record->closeMutex);
      record->socket.Close();
    }
    m_threadRunning = false;
  }

  std::mutex m_controlMutex;  // Start and Stop, one at a time
  std::mutex m_mutex;         // the values below
  std::condition_variable m_wake;
  std::string m_hostName;
  int m_port = 0;
  int m_reconnectSeconds = 15;
  bool m_stop = false;
  std::shared_ptr<CDirectConnectionRecord> m_connection;

  std::mutex m_hostMutex;
  IDirectConnectionHost* m_host = nullptr;

  std::atomic<bool> m_threadRunning{false};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_ending{false};
  std::thread m_thread;

  // The reader's receive buffer (reader thread only).
  char m_buffer[4096];
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
};

CDirectLink& Link() {
  static CDirectLink link;
  return link;
}

}  // namespace

void SetDirectConnectionHost(IDirectConnectionHost* host) {
  Link().SetHost(host);
}

void StartDirectConnection(const std::string& host, int port, int reconnectSeconds) {
  Link().Start(host, port, reconnectSeconds);
}

void StopDirectConnection() {
  Link().Stop();
}

bool SendDirectCommand(const std::string& text) {
  return Link().Send(text);
}

bool IsDirectConnected() {
  return Link().IsConnected();
}

bool IsDirectConnecting() {
  return Link().IsConnecting();
}
