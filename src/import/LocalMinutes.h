#pragma once

#include <cstdint>
#include <unordered_map>

// Local date-times to seconds since 1970, one system conversion per distinct minute: a box
// file holds a million lines of the same few hours, and the conversion is the costly part.
class CLocalMinutes {
 public:
  // False when the date-time does not exist as a local time.
  bool ToSeconds(int year, int month, int day, int hour, int minute, int second, int32_t& out);

 private:
  std::unordered_map<int64_t, int64_t> m_minutes;  // key -> seconds of the minute's start
};
