/*
 * Converts a local date-time by caching the seconds at the start of each minute, parsed once
 * through CChrono, and adding the second afterwards.
 */
#include "import/LocalMinutes.h"

#include <cstdint>
#include <cstdio>

#include "core/Chrono.h"

namespace {
constexpr int64_t kInvalid = INT64_MIN;
}  // namespace

bool CLocalMinutes::ToSeconds(int year, int month, int day, int hour, int minute, int second,
                              int32_t& out) {
  const int64_t key =
      ((((static_cast<int64_t>(year) * 13 + month) * 32 + day) * 24 + hour) * 60) + minute;
  auto found = m_minutes.find(key);
  if (found == m_minutes.end()) {
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
    std::snprintf(time, sizeof time, "%02d:%02d:00.0", hour, minute);
    CChrono start;
    const bool valid = start.ParseDateTimeMs(date, time);
    // A refused minute is cached as kInvalid too, so every later call for that minute fails
    // without another parse.
    found = m_minutes.emplace(key, valid ? static_cast<int64_t>(start.Seconds()) : kInvalid).first;
  }
  if (found->second == kInvalid) return false;
  out = static_cast<int32_t>(found->second + second);
  return true;
}
