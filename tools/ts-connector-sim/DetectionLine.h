#pragma once

#include <string>
#include <vector>

#include "DetectionSource.h"

// The JSON text of a string value: quotes, with quote, back-slash and control bytes escaped.
std::string JsonString(const std::string& text);

// One wire line without its terminator: a JSON array of detection objects with the keys
// "Chip", "Moment", "TimingPoint" and "Type", e.g.
// [{"Chip":1000,"Moment":"2024-06-15 10:00:01.250","TimingPoint":"Finish","Type":2}]
std::string DetectionLine(const std::vector<CSimDetection>& detections,
                          const std::string& timingPoint);
