#pragma once

#include <time.h>

#include <cstdint>
#include <ctime>

// Time helpers shared by the core tests.

// Seconds since 1970 of a UTC date-time.
inline std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

inline int32_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<int32_t>(UtcTime(year, month, day, hour, minute, second));
}

// A zone with daylight saving: CET in winter (UTC+1), CEST in summer (UTC+2), changing on the
// last Sundays of March (02:00 -> 03:00) and October (03:00 -> 02:00).
inline constexpr const char* kParisLikeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kUtcZone = "UTC0";
