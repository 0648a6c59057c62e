#include "boxes/SerialBuffer.h"

#include <algorithm>
#include <cstring>

CSerialBuffer::CSerialBuffer() {
  m_text.reserve(kInitialBytes);
}

void CSerialBuffer::AppendWithoutZeros(const char* bytes, std::size_t count) {
  const char* end = bytes + count;
  while (bytes < end) {
    const char* zero = static_cast<const char*>(std::memchr(bytes, '\0', end - bytes));
    const char* stop = zero != nullptr ? zero : end;
    m_text.append(bytes, stop);
    bytes = zero != nullptr ? zero + 1 : end;
  }
}

bool CSerialBuffer::Append(const char* bytes, std::size_t count) {
  bool began = false;
  std::size_t i = 0;
  while (i < count) {
    if (m_dropping) {
      const char* lf = static_cast<const char*>(std::memchr(bytes + i, '\n', count - i));
      if (lf == nullptr) break;  // all of it dropped
      m_dropping = false;
      // It ends the cut line; after complete lines it would only add an empty one.
      if (Unread() > 0 && m_text.back() != '\n') m_text.push_back('\n');
      i = static_cast<std::size_t>(lf - bytes) + 1;
      continue;
    }
    const std::size_t room = kMaxBytes - std::min(Unread(), kMaxBytes);
    const std::size_t take = std::min(room, count - i);
    AppendWithoutZeros(bytes + i, take);
    i += take;
    // The line feed of a line that filled the buffer still ends it.
    if (i < count && bytes[i] == '\n' && Unread() > 0 && m_text.back() != '\n') {
      m_text.push_back('\n');
      ++i;
      continue;
    }
    if (i < count) {
      m_dropping = true;
      if (!m_reported) began = true;
      m_reported = true;
    }
  }
  return began;
}

bool CSerialBuffer::TakeThrough(char terminator, std::string& line) {
  if (m_scannedFor != terminator || m_scanned < m_position) {
    m_scannedFor = terminator;
    m_scanned = m_position;
  }
  const char* first = m_text.data() + m_position;
  const void* found = std::memchr(m_text.data() + m_scanned, terminator, m_text.size() - m_scanned);
  if (found == nullptr) {
    m_scanned = m_text.size();
    return false;
  }
  const char* end = static_cast<const char*>(found) + 1;
  line.assign(first, end);
  m_position = static_cast<std::size_t>(end - m_text.data());
  m_scanned = m_position;
  m_reported = false;
  if (m_position == m_text.size()) {
    // Emptied, but a line being dropped stays dropped up to its line feed. Room taken by a
    // long line is given back.
    m_text.clear();
    if (m_text.capacity() > 2 * kInitialBytes) {
      m_text.shrink_to_fit();
      m_text.reserve(kInitialBytes);
    }
    m_position = 0;
    m_scanned = 0;
  } else if (m_position >= kInitialBytes && m_position >= m_text.size() / 2) {
    // Read bytes are given back once they outweigh the unread ones.
    m_text.erase(0, m_position);
    m_scanned -= m_position;
    m_position = 0;
  }
  return true;
}

void CSerialBuffer::Clear() {
  m_text.clear();
  m_position = 0;
  m_scanned = 0;
  m_dropping = false;
  m_reported = false;
}
