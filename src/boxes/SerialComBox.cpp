/*
 * Adapts a serial port, driven through CSerialCommHelper, to the box link interface: Connect opens
 * the device at 9600 baud, 8 data bits, no parity and one stop bit, then starts the helper;
 * ReadLine polls the helper every kPollMs for a line ending in a line feed until one arrives, a
 * disconnection is requested, or the port closes or fails. m_handle marks an open port for
 * IsActive, while the name, port name and number are read and written under m_mutex.
 */
#include "boxes/SerialComBox.h"

#include <cstring>

#include "base/FormatText.h"
#include "boxes/SerialPortName.h"

namespace {

constexpr int kBaudRate = 9600;
constexpr int kDataBits = 8;
constexpr char kLineFeed = '\n';

}  // namespace

CSerialComBox::~CSerialComBox() {
  Close();
}

void CSerialComBox::StopAndClose() {
  m_helper.Stop();
  m_helper.Close();
  m_handle = 0;
}

bool CSerialComBox::RequestDisconnect() {
  SetDisconnectRequested(true);
  StopAndClose();
  return true;
}

bool CSerialComBox::Close() {
  if (m_helper.IsOpen()) StopAndClose();
  return true;
}

int CSerialComBox::ReadLine(std::string& text) {
  if (!m_helper.IsOpen()) return -1;
  std::string line;
  while (!m_helper.Read(line, kLineFeed, kPollMs)) {
    // The caller gets text's length with nothing appended, rather than -1.
    if (IsDisconnectRequested()) return static_cast<int>(text.size());
    if (!m_helper.IsOpen()) return -1;  // closed by another thread
    if (m_helper.HasFailed()) {
      // The device went away: a lost box, not a silent one.
      Close();
      return -1;
    }
  }
  text += line;
  return static_cast<int>(text.size());
}

int CSerialComBox::WaitReadable(int /*ms*/) {
  if (!m_helper.IsOpen()) return -1;
  // Looks only at bytes already buffered, without waiting, and ms is ignored; unread bytes are
  // checked before failure so they can still be read.
  if (m_helper.HasUnread()) return 1;
  return m_helper.HasFailed() ? -1 : 0;
}

std::string CSerialComBox::ShortPortName() const {
  // From "x.COM3" this gives "COM3"; a name without a dot is returned whole.
  const std::size_t dot = m_portName.rfind('.');
  return dot == std::string::npos ? m_portName : m_portName.substr(dot + 1);
}

std::string CSerialComBox::GetLabel() const {
  std::lock_guard lock(m_mutex);
  return FormatText("[%s:%d %s]", ShortPortName().c_str(), m_number, m_name.c_str());
}

std::string CSerialComBox::GetId() const {
  std::lock_guard lock(m_mutex);
  return FormatText("%s-%d-%s", ShortPortName().c_str(), m_number, m_name.c_str());
}

int CSerialComBox::Write(const char* bytes, int length) {
  if (bytes == nullptr || length < 0) return -1;
  // Only the bytes before the first zero byte are sent, yet success returns the full length: for
  // "AB\0C" with length 4, two bytes go out and 4 comes back.
  const void* zero = std::memchr(bytes, '\0', static_cast<std::size_t>(length));
  const std::size_t count = zero != nullptr
                                ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                                : static_cast<std::size_t>(length);
  return m_helper.Write(bytes, count) ? length : -1;
}

bool CSerialComBox::HasPort() const {
  std::lock_guard lock(m_mutex);
  return m_number != 0;
}

bool CSerialComBox::Open(const std::string& name, const std::string& host, int port,
                         std::string& error) {
  SetParameters(name, host, port);
  return Connect(error);
}

bool CSerialComBox::Connect(std::string& error) {
  std::string portName;
  {
    std::lock_guard lock(m_mutex);
    // Copied under the lock so that opening the device runs without holding m_mutex.
    portName = m_portName;
  }
  // Init closes a port still open; a failed attempt leaves none.
  m_handle = 0;
  std::string helperError;
  if (!m_helper.Init(SerialDevicePath(portName), kBaudRate, kNoParity, kOneStopBit, kDataBits,
                     helperError)) {
    error = helperError;
    return false;
  }
  m_helper.Start();
  m_handle = kOpenHandle;
  SetDisconnectRequested(false);
  return true;
}

bool CSerialComBox::IsConfigured() const {
  std::lock_guard lock(m_mutex);
  return m_number != 0 && !m_portName.empty();
}

bool CSerialComBox::IsActive() const {
  return m_handle != 0 || IsConnecting();
}

bool CSerialComBox::IsConnected() const {
  return m_helper.IsOpen();
}

void CSerialComBox::SetParameters(const std::string& name, const std::string& host, int port) {
  std::lock_guard lock(m_mutex);
  m_name = name;
  m_portName = host;
  m_number = port;
}

void CSerialComBox::GetParameters(std::string& name, std::string& host, int& port) const {
  std::lock_guard lock(m_mutex);
  name = m_name;
  host = m_portName;
  port = m_number;
}
