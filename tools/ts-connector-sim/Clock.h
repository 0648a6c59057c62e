#pragma once

#include <cstdint>

// Nanosecond readings of the two clocks the simulator uses: the monotonic clock paces the
// sends, the real-time clock gives the moments and the send log's time stamps.
std::int64_t MonotonicNs();
std::int64_t RealtimeNs();
