#include "boxes/SerialCommHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <system_error>

#include "base/FormatText.h"
#include "base/Log.h"

namespace {

constexpr std::size_t kReadChunkBytes = 4096;

// "[#n]= "text"": the system's error number and its message, without the trailing characters
// that are neither letters nor digits.
std::string SystemErrorText(int number) {
  std::string text = std::error_code(number, std::generic_category()).message();
  while (!text.empty() && !std::isalnum(static_cast<unsigned char>(text.back()))) text.pop_back();
  return FormatText("[#%d]= \"%s\"", number, text.c_str());
}

bool SpeedOf(int baudRate, speed_t& speed) {
  struct CSpeed {
    int baud;
    speed_t speed;
  };
  static constexpr CSpeed kSpeeds[] = {
      {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
      {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
  };
  for (const CSpeed& s : kSpeeds) {
    if (s.baud == baudRate) {
      speed = s.speed;
      return true;
    }
  }
  return false;
}

bool CharacterSizeOf(int dataBits, tcflag_t& size) {
  switch (dataBits) {
    case 5:
      size = CS5;
      return true;
    case 6:
      size = CS6;
      return true;
    case 7:
      size = CS7;
      return true;
    case 8:
      size = CS8;
      return true;
    default:
      return false;
  }
}

// Raw bytes at the given line settings; every other setting read from the port is kept.
bool SetLine(termios& line, int baudRate, int parity, int stopBits, int dataBits) {
  speed_t speed = B0;
  tcflag_t size = CS8;
  if (!SpeedOf(baudRate, speed) || !CharacterSizeOf(dataBits, size)) return false;
  if (parity < kNoParity || parity > kEvenParity) return false;
  cfmakeraw(&line);
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  line.c_cflag = (line.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | size | CREAD | CLOCAL;
  if (parity != kNoParity) line.c_cflag |= PARENB;
  if (parity == kOddParity) line.c_cflag |= PARODD;
  // No one and a half stop bits here: anything but one gives two.
  if (stopBits != kOneStopBit) line.c_cflag |= CSTOPB;
  return true;
}

}  // namespace

CSerialCommHelper::~CSerialCommHelper() {
  Close();
}

bool CSerialCommHelper::Init(const std::string& portName, int baudRate, int parity, int stopBits,
                             int dataBits, std::string& error) {
  std::lock_guard control(m_control);
  CloseLocked();
  error.clear();
  int port = -1;
  int wake = -1;
  const auto release = [&] {
    if (port >= 0) close(port);
    if (wake >= 0) close(wake);
  };
  try {
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) throw std::system_error(errno, std::generic_category());

    // No controlling terminal, and no wait for a carrier; the reader thread waits instead.
    port = open(portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Not shared: a second open of the same device, by this program or another, is refused.
    if (port < 0 || flock(port, LOCK_EX | LOCK_NB) != 0) {
      const int number = errno;
      release();
      error = FormatText("Erreur de connexion au port %s : %s", portName.c_str(),
                         SystemErrorText(number).c_str());
      return false;
    }

    termios line{};
    int number = 0;
    if (tcgetattr(port, &line) != 0) {
      number = errno;  // not a terminal: a plain file, or a device of another kind
    } else if (!SetLine(line, baudRate, parity, stopBits, dataBits)) {
      number = EINVAL;
    } else if (tcsetattr(port, TCSANOW, &line) != 0) {
      number = errno;
    }
    if (number != 0) {
      release();
      error = FormatText("Erreur GetCommState pour le port %s : %s", portName.c_str(),
                         SystemErrorText(number).c_str());
      return false;
    }
    // DTR held on; a line without modem signals (a pseudo-terminal) has none to set.
    const int dtr = TIOCM_DTR;
    ioctl(port, TIOCMBIS, &dtr);

    // A read returns at once with what has arrived.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (tcsetattr(port, TCSANOW, &line) != 0) {
      number = errno;
      release();
      error = FormatText("Erreur setting time-outs pour le port %s : %s", portName.c_str(),
                         SystemErrorText(number).c_str());
      return false;
    }

    {
      std::lock_guard lock(m_lock);
      m_buffer.Clear();
      m_failed = false;
    }
    m_portName = portName;
    // Bytes that come before it first runs wait in the port's own queue.
    m_reader = std::thread([this, port, wake] { ReadPort(port, wake); });
  } catch (const std::exception&) {
    release();
    error = FormatText("Exception catched for Port %s", portName.c_str());
    return false;
  }
  {
    std::lock_guard portLock(m_portMutex);
    m_port = port;
    m_wake = wake;
  }
  m_open = true;
  m_state = kSerialOpened;
  return true;
}

void CSerialCommHelper::Start() {
  m_state = kSerialStarted;
}

void CSerialCommHelper::Stop() {
  {
    std::lock_guard lock(m_lock);
    m_state = kSerialStopped;
  }
  m_dataEvent.notify_all();
}

void CSerialCommHelper::Close() {
  std::lock_guard control(m_control);
  CloseLocked();
}

void CSerialCommHelper::CloseLocked() {
  m_open = false;
  if (m_wake >= 0) {
    // The reader thread, and a write waiting for room, see the wake-up and end.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
  }
  if (m_reader.joinable()) m_reader.join();
  {
    std::lock_guard portLock(m_portMutex);
    if (m_port >= 0) close(m_port);
    if (m_wake >= 0) close(m_wake);
    m_port = -1;
    m_wake = -1;
  }
  {
    std::lock_guard lock(m_lock);
    m_buffer.Clear();
    m_state = kSerialClosed;
  }
  m_dataEvent.notify_all();
}

void CSerialCommHelper::ReadPort(int port, int wake) {
  char chunk[kReadChunkBytes];
  pollfd waits[2] = {{port, POLLIN, 0}, {wake, POLLIN, 0}};
  for (;;) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents != 0) return;  // terminate
    if (waits[0].revents == 0) continue;
    const ssize_t count = read(port, chunk, sizeof chunk);
    if (count < 0 && (errno == EAGAIN || errno == EINTR) &&
        (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
      continue;
    }
    if (count <= 0) break;  // hung up, unplugged or failed
    bool dropping = false;
    {
      std::lock_guard lock(m_lock);
      if (m_state == kSerialStarted) {
        dropping = m_buffer.Append(chunk, static_cast<std::size_t>(count));
      } else {
        m_buffer.Clear();  // not started, or stopped: the bytes are not wanted
      }
    }
    m_dataEvent.notify_all();
    if (dropping) {
      LogFormat("Box", 0,
                "## %s : Receive buffer full (%d bytes), bytes from the box are dropped up to "
                "the next line feed",
                m_portName.c_str(), static_cast<int>(CSerialBuffer::kMaxBytes));
    }
  }
  {
    std::lock_guard lock(m_lock);
    m_failed = true;
  }
  m_dataEvent.notify_all();
}

bool CSerialCommHelper::Write(const char* bytes, std::size_t length) {
  std::lock_guard portLock(m_portMutex);
  if (m_state != kSerialStarted || m_port < 0) return false;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written = write(m_port, bytes + done, length - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      // The output queue is full: wait for room, or for Close.
      pollfd waits[2] = {{m_port, POLLOUT, 0}, {m_wake, POLLIN, 0}};
      if (poll(waits, 2, -1) < 0 && errno != EINTR) return false;
      if (waits[1].revents != 0 || (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

bool CSerialCommHelper::Read(std::string& destination, char terminator, int timeoutMs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::unique_lock lock(m_lock);
  for (;;) {
    if (m_state != kSerialStarted) break;
    if (m_buffer.TakeThrough(terminator, destination)) return true;
    if (m_failed) break;  // nothing more will come
    if (m_dataEvent.wait_until(lock, deadline) == std::cv_status::timeout) {
      if (m_state == kSerialStarted && m_buffer.TakeThrough(terminator, destination)) return true;
      break;
    }
  }
  destination.clear();
  return false;
}

bool CSerialCommHelper::HasUnread() const {
  std::lock_guard lock(m_lock);
  return m_buffer.Unread() > 0;
}

bool CSerialCommHelper::HasFailed() const {
  std::lock_guard lock(m_lock);
  return m_failed;
}
