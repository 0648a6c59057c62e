/*
 * Turns the two time forms of a request into HH:MM:SS. Text with a colon goes to the time-of-day
 * parser and everything else to the seconds-since-1970 parser; any failed check gives no time.
 */
#include "PassingTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::optional<std::string> FromTimeOfDay(std::string_view text) {
  const auto point = text.find('.');
  if (point != std::string_view::npos) {
    if (!AllDigits(text.substr(point + 1))) return std::nullopt;
    text = text.substr(0, point);
  }
  const auto colon = text.find(':');
  // Up to four hour digits. For example, "9:05:03.25" drops ".25", leaves hours "9" and rest
  // "05:03", and becomes "09:05:03".
  if (colon == std::string_view::npos || colon == 0 || colon > 4) return std::nullopt;
  const std::string_view rest = text.substr(colon + 1);
  if (rest.size() != 5 || rest[2] != ':' || !AllDigits(text.substr(0, colon)) ||
      !AllDigits(rest.substr(0, 2)) || !AllDigits(rest.substr(3))) {
    return std::nullopt;
  }
  // Minutes and seconds must be below 60; the hours have no upper bound.
  if (rest[0] > '5' || rest[3] > '5') return std::nullopt;
  std::string hours(text.substr(0, colon));
  if (hours.size() == 1) hours.insert(0, "0");
  return hours + ":" + std::string(rest);
}

std::optional<std::string> FromSecondsSince1970(std::string_view text) {
  const auto point = text.find('.');
  if (point == std::string_view::npos || !AllDigits(text.substr(0, point)) ||
      !AllDigits(text.substr(point + 1))) {
    return std::nullopt;
  }
  long long seconds = 0;
  // A value too large for long long fails here; the fraction is checked as digits but not used.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + point, seconds);
  if (ec != std::errc() || end != text.data() + point) return std::nullopt;
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r applies the process's time zone.
  if (localtime_r(&when, &local) == nullptr) return std::nullopt;
  return TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
}

}  // namespace

std::optional<std::string> PassingTime(const std::string& text) {
  if (text.find(':') != std::string::npos) return FromTimeOfDay(text);
  return FromSecondsSince1970(text);
}
