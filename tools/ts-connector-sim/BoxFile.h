#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DetectionSource.h"

// A box CSV file read the way Lumetra's file import reads it: lines of at most 511 bytes
// (longer ones are cut into several), trailing line ends and blanks removed; a line with 6 or
// more ";"-fields is a detection (chip; "DD/MM/YYYY HH:MM:SS.fff"; ...), a line starting with
// "GMark-" is a marker, anything else is invalid.

enum class EBoxLineKind { kDetection, kBadMoment, kBadChip, kMarker, kInvalid };

// kDetection fills detection (chip and moment; the type is 2). A detection line whose date or
// time cannot be read is kBadMoment (the import never keeps it); one whose chip code is not a
// decimal number that fits a "Chip" integer is kBadChip (the wire has no way to carry it).
EBoxLineKind ParseBoxLine(std::string line, CSimDetection& detection);

struct CBoxFileContents {
  std::vector<CSimDetection> detections;
  int markers = 0;
  int badMoments = 0;
  int badChips = 0;
  int invalid = 0;
};

bool ReadBoxFile(const std::string& path, CBoxFileContents& contents, std::string& error);
