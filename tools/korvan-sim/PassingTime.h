#pragma once

#include <optional>
#include <string>

// The time shown in a result, HH:MM:SS, from the time text of an AddZidClock request: a time
// of day "H:MM:SS" with an optional fraction (hours past 23 stay as they are, for later race
// days), or seconds since 1970 "S.F" (the absolute clock), shown as the local time of day.
// Anything else has no time.
std::optional<std::string> PassingTime(const std::string& text);
