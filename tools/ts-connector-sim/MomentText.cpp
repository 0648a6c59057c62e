/*
 * Splits a real-time nanosecond count into whole seconds and milliseconds, turns the seconds into
 * local broken-down time with localtime_r, and prints the moment with or without the given date.
 */
#include "MomentText.h"

#include <cstdio>
#include <ctime>

std::string FormatMoment(std::int64_t realtimeNs, const std::string& date) {
  const auto seconds = static_cast<time_t>(realtimeNs / 1'000'000'000);
  // Milliseconds are truncated, not rounded: a count ending in 1'250'999'999 ns gives 250.
  const int millis = static_cast<int>(realtimeNs / 1'000'000 % 1000);
  tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  if (date.empty()) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return text;
  }
  // The leading space separates the time from the date, which is used exactly as passed, with no
  // check here.
  std::snprintf(text, sizeof text, " %02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, millis);
  return date + text;
}
