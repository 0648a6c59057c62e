#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The most detections that wait for the race-management program.
inline constexpr std::size_t kForwardBacklogMax = 100000;

// Forwarding lines waiting for the race-management program, oldest first. When it is full
// the oldest make room; they are counted so the loss can be logged. Not thread-safe: the
// forwarder guards it.
class CForwardBacklog {
 public:
  explicit CForwardBacklog(std::size_t capacity = kForwardBacklogMax) : m_capacity(capacity) {}

  void PushBack(std::string line);
  // Lines older than every waiting one (taken out and not sent after all) go first again.
  void PushFront(std::vector<std::string> lines);
  // Takes up to count lines from the front.
  std::vector<std::string> TakeFront(std::size_t count);

  std::size_t Size() const { return m_lines.size(); }
  bool Empty() const { return m_lines.empty(); }
  // Lines dropped to make room since the last call.
  long long TakeOverflow();

 private:
  void Trim();

  std::size_t m_capacity;
  std::deque<std::string> m_lines;
  long long m_overflow = 0;
};
