#pragma once

#include <chrono>
#include <cstdint>

// Deadlines of every wait are read on the monotonic clock, so a clock change cannot stretch them.
inline std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
