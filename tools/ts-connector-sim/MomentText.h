#pragma once

#include <cstdint>
#include <string>

// "YYYY-MM-DD HH:MM:SS.fff" of a CLOCK_REALTIME instant in the machine's local time. A
// non-empty date (YYYY-MM-DD) replaces the date part.
std::string FormatMoment(std::int64_t realtimeNs, const std::string& date);
