#pragma once

#include <string>

// printf into a text of any length.
// The "s" of a count above 1, for texts such as "%d detection%s".
inline const char* PluralEnding(int count) {
  return count > 1 ? "s" : "";
}

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
