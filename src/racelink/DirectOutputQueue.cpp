/*
 * Keeps the queued commands as one byte string, with m_begin marking what the socket took, plus a
 * deque of line lengths. Flush moves both forward together. Discard rebuilds unsent lines from the
 * bytes. Compact trims the taken front.
 */
#include "racelink/DirectOutputQueue.h"

namespace {

// Taken bytes are cut off the front only now and then, so a long queue is not moved for
// every line that leaves.
constexpr std::size_t kCompactAt = 64 * 1024;

}  // namespace

EDirectPush CDirectOutputQueue::Push(std::string_view command, bool returnable,
                                     Clock::time_point now) {
  // The stall is checked before room, so a stalled peer refuses even a small command.
  if (Stalled(now)) return EDirectPush::kStalled;
  // Counts the CR LF: "PING" takes 6 bytes.
  const std::size_t length = command.size() + 2;
  if (QueuedBytes() + length > m_limits.maxQueuedBytes) return EDirectPush::kFull;
  // A stall is timed from the first line queued into an empty queue, or from the last progress.
  if (m_lines.empty()) m_waitingSince = now;
  m_bytes.append(command);
  m_bytes.append("\r\n");
  m_lines.push_back({length, returnable});
  return EDirectPush::kQueued;
}

CDirectFlush CDirectOutputQueue::Flush(const Writer& write, Clock::time_point now) {
  CDirectFlush done;
  while (!m_lines.empty()) {
    // All queued bytes are offered; what is taken may span several lines.
    const long taken = write(m_bytes.data() + m_begin, QueuedBytes());
    if (taken < 0) {
      done.failed = true;
      break;
    }
    if (taken == 0) break;
    done.progressed = true;
    m_waitingSince = now;
    std::size_t left = static_cast<std::size_t>(taken);
    m_begin += left;
    // Spreads the taken bytes over the lines. With a 10-byte head line of which 4 were taken,
    // taking 8 more completes it with 6 and leaves 2 in m_headSent for the next line.
    while (left > 0) {
      const std::size_t rest = m_lines.front().length - m_headSent;
      if (left < rest) {
        m_headSent += left;
        break;
      }
      left -= rest;
      m_headSent = 0;
      m_lines.pop_front();
      ++done.linesSent;
    }
  }
  Compact();
  return done;
}

bool CDirectOutputQueue::Stalled(Clock::time_point now) const {
  return !m_lines.empty() && now - m_waitingSince >= m_limits.stallBound;
}

std::optional<CDirectOutputQueue::Clock::time_point> CDirectOutputQueue::StallDeadline(
    Clock::time_point now) const {
  if (m_lines.empty() || Stalled(now)) return std::nullopt;
  return m_waitingSince + m_limits.stallBound;
}

CDirectLeftover CDirectOutputQueue::Discard() {
  CDirectLeftover left;
  // A line sent only in part is still returned whole.
  std::size_t at = m_begin - m_headSent;  // the first line's start, taken part included
  for (const CLine& line : m_lines) {
    if (line.returnable) {
      left.returned.emplace_back(m_bytes, at, line.length - 2);
    } else {
      ++left.dropped;
    }
    at += line.length;
  }
  m_lines.clear();
  m_bytes.clear();
  m_begin = 0;
  m_headSent = 0;
  return left;
}

void CDirectOutputQueue::Compact() {
  if (m_begin == m_bytes.size()) {
    m_bytes.clear();
    m_begin = 0;
    return;
  }
  // The taken part of the first line stays: Discard still reads that line whole.
  const std::size_t firstLine = m_begin - m_headSent;
  // Trims only when the taken prefix is at least 64 KiB and at least half the buffer.
  if (firstLine < kCompactAt || firstLine < m_bytes.size() / 2) return;
  m_bytes.erase(0, firstLine);
  m_begin = m_headSent;
}
