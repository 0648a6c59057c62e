#pragma once

#include <cstddef>
#include <string>

// The bytes received on a serial port and not read yet. Not locked itself: its owner
// (CSerialCommHelper) uses it only under its own lock.
//
// It starts with room for 40,960 bytes and grows while the reader lags. Past 1 MiB of unread
// bytes, received bytes are dropped up to the next line feed, which is kept when it ends a
// line cut by the drop: one cut line, and no end of line lost, so the next line is whole.
class CSerialBuffer {
 public:
  static constexpr std::size_t kInitialBytes = 40960;
  static constexpr std::size_t kMaxBytes = 1048576;

  CSerialBuffer();
  virtual ~CSerialBuffer() = default;

  // Appends received bytes. Zero bytes (line noise, a break) are left out: they end no line
  // and no detection holds one. True when this call began dropping bytes and nothing has been
  // reported since the reader last took bytes out: the caller logs it, once.
  bool Append(const char* bytes, std::size_t count);
  // Moves the unread bytes up to and including the first terminator into line (replacing its
  // content). False, leaving everything unread, when no terminator has arrived yet.
  bool TakeThrough(char terminator, std::string& line);
  std::size_t Unread() const { return m_text.size() - m_position; }
  // Forgets every byte, read or not.
  void Clear();

 private:
  void AppendWithoutZeros(const char* bytes, std::size_t count);

  std::string m_text;          // received bytes; those before m_position are read
  std::size_t m_position = 0;  // first unread byte
  // Bytes from m_position up to here hold no terminator of that kind: a read that polls for
  // a line scans only what came since its previous try.
  std::size_t m_scanned = 0;
  char m_scannedFor = 0;
  bool m_dropping = false;  // bytes are dropped up to the next line feed
  bool m_reported = false;  // a drop was reported and the reader has not taken bytes since
};
