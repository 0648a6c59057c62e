#pragma once

#include <cstdint>
#include <string>

#include "core/Chrono.h"

// One detection read from a TimingSense box line, waiting in its box's pending queue until the
// box thread takes it.
class CTSenseDetection {
 public:
  CTSenseDetection() = default;
  CTSenseDetection(const CTSenseDetection&) = default;
  CTSenseDetection(CTSenseDetection&&) = default;
  CTSenseDetection& operator=(const CTSenseDetection&) = default;
  CTSenseDetection& operator=(CTSenseDetection&&) = default;
  virtual ~CTSenseDetection() = default;

  std::string timingPoint;
  std::string chip;      // decimal chip number, or the bib when translated
  std::string moment;    // the "Moment" text as received
  CChrono dayTime;       // time of day plus the day offset
  CChrono absoluteTime;  // seconds since 1970 and milliseconds
  int32_t type = 0;

  // "BoxId:%s, Type:%d, ChipId:%s, Moment:%s, Chrono:%s"; the clock is the absolute time's.
  std::string Describe() const;
};
