#pragma once

#include <string>
#include <string_view>

#include "core/Chrono.h"

// What one line of a box file holds.
enum class EBoxFileLine { kDetection, kMarker, kInvalid };

struct CBoxFileLine {
  EBoxFileLine kind = EBoxFileLine::kInvalid;
  // kDetection
  std::string_view chip;
  int year = 0, month = 0, day = 0;  // the date, by position in DD/MM/YYYY
  CChrono timeOfDay;                 // HH:MM:SS.fff, the fraction cut to 3 digits, in ms
  // kMarker
  std::string_view markerDate;  // YYYYMMDD
  std::string_view markerTime;  // HHMMSS
  std::string_view markerText;
  int markerSeconds = 0;  // hours, minutes and seconds of markerTime, in seconds
};

// The longest line a box file may hold, its line end excluded.
inline constexpr std::size_t kBoxFileLineMax = 511;

// Trailing line feeds, carriage returns and blanks removed.
std::string_view TrimLineEnd(std::string_view line);

// Reads a line whose end is already trimmed. A detection line needs at least six ";" fields,
// a date of a real day and a time with its fraction; every other line is invalid.
CBoxFileLine ReadBoxFileLine(std::string_view line);
