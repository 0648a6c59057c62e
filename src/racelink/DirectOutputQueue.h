#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bounds of the commands that wait for the race-management program on one connection.
struct CDirectSendLimits {
  // Room for the bytes that the socket has not taken yet; a command that does not fit is
  // refused rather than let memory grow without end.
  std::size_t maxQueuedBytes = 4 * 1024 * 1024;
  // A peer that takes no byte for this long while commands wait is stalled: commands that
  // come meanwhile are refused until it reads again. Those already queued stay.
  std::chrono::milliseconds stallBound{10000};
};

// How a command offered to a connection fared.
enum class EDirectPush {
  kQueued,
  kFull,     // it would pass the queue's room
  kStalled,  // the peer has read nothing for the stall bound
  kClosed,   // the connection has ended
};

// What one flush did.
struct CDirectFlush {
  std::size_t linesSent = 0;  // lines whose last byte the socket took
  bool progressed = false;    // the socket took at least one byte
  bool failed = false;        // the connection failed
};

// What was left when the connection ended: lines not sent whole.
struct CDirectLeftover {
  std::size_t dropped = 0;            // lost for good
  std::vector<std::string> returned;  // queued as returnable: handed back, without CR LF
};

// The commands waiting on one connection, kept as one stream of whole lines. Lines leave in
// order; a line the socket took in part is completed before the next one starts, so a slow
// reader never sees a torn line. Not thread-safe: the connection guards it.
class CDirectOutputQueue {
 public:
  using Clock = std::chrono::steady_clock;
  // Takes bytes: how many it took (0: no room now), or -1 when the connection failed.
  using Writer = std::function<long(const char*, std::size_t)>;

  explicit CDirectOutputQueue(CDirectSendLimits limits = {}) : m_limits(limits) {}

  // Queues one command; CR LF is added here. A returnable command that never went out whole
  // is handed back by Discard instead of being lost.
  EDirectPush Push(std::string_view command, bool returnable, Clock::time_point now);
  // Hands the socket as much as it takes.
  CDirectFlush Flush(const Writer& write, Clock::time_point now);
  // Commands wait and the peer has taken nothing for the stall bound.
  bool Stalled(Clock::time_point now) const;
  // When a wait that finds nothing to do should end to notice a stall; none when the queue
  // is empty or already stalled.
  std::optional<Clock::time_point> StallDeadline(Clock::time_point now) const;

  bool Empty() const { return m_lines.empty(); }
  std::size_t QueuedBytes() const { return m_bytes.size() - m_begin; }
  std::size_t QueuedLines() const { return m_lines.size(); }

  // Empties the queue when its connection has ended.
  CDirectLeftover Discard();

 private:
  struct CLine {
    std::size_t length;  // with its CR LF
    bool returnable;
  };
  void Compact();

  CDirectSendLimits m_limits;
  std::string m_bytes;
  std::size_t m_begin = 0;     // m_bytes before this offset was taken by the socket
  std::size_t m_headSent = 0;  // bytes of the first line already taken
  std::deque<CLine> m_lines;
  Clock::time_point m_waitingSince{};  // last progress, or when the queue last filled
};
