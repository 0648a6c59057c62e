/*
 * Keeps waiting lines in one string behind a head offset. Taking only moves m_head forward, and
 * Compact reclaims the taken prefix later. Push and PutBack add lines at the back and at the
 * front; DropToLimits then moves the head past the oldest lines until both bounds hold. m_lines is
 * kept in step by counting '\n'.
 */
#include "detections/JournalBacklog.h"

#include <algorithm>

namespace {

// Taken bytes are reclaimed once they are this many and at least half of the buffer.
constexpr std::size_t kCompactBytes = 1 << 20;
// An empty buffer keeps at most this much of the memory of a large backlog.
constexpr std::size_t kKeptCapacity = 4 << 20;

}  // namespace

std::size_t CountLines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

CJournalBacklog::CJournalBacklog(std::size_t maxLines, std::size_t maxBytes)
    : m_maxLines(maxLines), m_maxBytes(maxBytes) {}

void CJournalBacklog::SetLimits(std::size_t maxLines, std::size_t maxBytes) {
  m_maxLines = maxLines;
  m_maxBytes = maxBytes;
}

std::size_t CJournalBacklog::Push(std::string_view line) {
  m_bytes.append(line);
  m_lines += CountLines(line);
  return DropToLimits();
}

std::size_t CJournalBacklog::PutBack(std::string_view lines) {
  if (lines.empty()) return 0;
  // When enough taken bytes lie before the head, the lines are written back into them in place,
  // with no new buffer.
  if (m_head >= lines.size()) {
    m_head -= lines.size();
    m_bytes.replace(m_head, lines.size(), lines);
  } else {
    std::string joined;
    joined.reserve(lines.size() + Bytes());
    joined.append(lines).append(m_bytes, m_head);
    m_bytes.swap(joined);
    m_head = 0;
  }
  m_lines += CountLines(lines);
  return DropToLimits();
}

std::string CJournalBacklog::TakeFront(std::size_t maxBytes) {
  if (m_lines == 0) return {};
  const std::string_view waiting(m_bytes.data() + m_head, Bytes());
  std::size_t end = 0;
  if (waiting.size() <= maxBytes) {
    end = waiting.size();
  } else {
    // Example: "aaa\nbbb\nccc\n" with maxBytes 9 finds the '\n' at index 7 and takes "aaa\nbbb\n".
    // A first line longer than maxBytes is taken whole. The max with 1 keeps maxBytes 0 from
    // wrapping.
    end = waiting.rfind('\n', std::max<std::size_t>(maxBytes, 1) - 1);
    end = end == std::string_view::npos ? waiting.find('\n') : end;
    end = end == std::string_view::npos ? waiting.size() : end + 1;
  }
  std::string taken(waiting.substr(0, end));
  m_head += end;
  m_lines -= CountLines(taken);
  Compact();
  return taken;
}

std::string CJournalBacklog::TakeAll() {
  std::string taken(m_bytes, m_head);
  m_head = m_bytes.size();
  m_lines = 0;
  Compact();
  return taken;
}

std::size_t CJournalBacklog::DropToLimits() {
  std::size_t dropped = 0;
  while (m_lines > 0 && (m_lines > m_maxLines || Bytes() > m_maxBytes)) {
    const std::size_t end = m_bytes.find('\n', m_head);
    // Text with no final '\n' is dropped whole.
    m_head = end == std::string::npos ? m_bytes.size() : end + 1;
    --m_lines;
    ++dropped;
  }
  if (dropped > 0) Compact();
  return dropped;
}

void CJournalBacklog::Compact() {
  if (m_head == m_bytes.size()) {
    m_bytes.clear();
    m_head = 0;
    if (m_bytes.capacity() > kKeptCapacity) m_bytes.shrink_to_fit();
  } else if (m_head >= kCompactBytes && m_head * 2 >= m_bytes.size()) {
    m_bytes.erase(0, m_head);
    m_head = 0;
  }
}
