#include "boxes/TSenseDetection.h"

std::string CTSenseDetection::Describe() const {
  // Built by pieces rather than into a fixed buffer: a received moment may be long.
  std::string text = "BoxId:" + timingPoint;
  text += ", Type:" + std::to_string(type);
  text += ", ChipId:" + chip;
  text += ", Moment:" + moment;
  text += ", Chrono:" + absoluteTime.FormatClock();
  return text;
}
