#pragma once

#include <string>
#include <vector>

#include "core/Chrono.h"

// One detection read back from a box file and kept by a search.
class CDetection {
 public:
  virtual ~CDetection() = default;

  CChrono timeOfDay;  // seconds since midnight and milliseconds, from the line's time
  CChrono moment;     // the local date-time of the line (seconds since 1970, milliseconds)
  std::string bib;    // the bib in decimal when the chip is in the table, else the chip
};

// One marker line ("GMark-") kept by a search.
class CIpicoMarker {
 public:
  virtual ~CIpicoMarker() = default;

  std::string date;  // YYYYMMDD
  std::string time;  // HHMMSS
  std::string text;
  int reserved = 0;
  CChrono timeOfDay;  // the marker's time within the searched day
};

using CDetectionList = std::vector<CDetection>;
using CMarkerList = std::vector<CIpicoMarker>;
