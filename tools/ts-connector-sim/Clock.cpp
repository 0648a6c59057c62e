/*
 * Reads a POSIX clock with clock_gettime and folds seconds and nanoseconds into one signed 64-bit
 * nanosecond count.
 */
#include "Clock.h"

#include <ctime>

namespace {

std::int64_t ReadClock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::int64_t MonotonicNs() {
  return ReadClock(CLOCK_MONOTONIC);
}

std::int64_t RealtimeNs() {
  return ReadClock(CLOCK_REALTIME);
}
