#pragma once

#include <string>
#include <vector>

#include "core/Chrono.h"
#include "export/WorkResult.h"

// Passage statistics of one detector (or of a whole snapshot): line n = every runner's n-th
// kept detection.
struct CStatEntry {
  int line = 0;          // n
  int exactCount = 0;    // runners with exactly n kept detections
  int atLeastCount = 0;  // runners with n or more
  std::string bestBib;   // of the earliest n-th detection; empty when none
  CChrono bestTime;
};

// One row per detector of a snapshot, ascending by detector id.
struct CStatLineEntry {
  int detectionCount = 0;
  std::string detectorId;
  std::string bestBib;  // of the detector's earliest detection
  CChrono bestTime;
  CChrono handicap;   // filled by the export
  int lineCount = 0;  // filled by the export
};

// The message shown when a sort cannot get its memory.
inline constexpr const char* kSortMemoryError = "Error #8254047\nCan't allocate memory for sorting";
inline constexpr const char* kRowsMemoryError =
    "Error #8254047.2\nCan't allocate memory for sorting";

// Splits one detector's detections into passages: within a runner's detections sorted by
// bib then time, a detection no later than the one before it plus minDelta is dropped (the
// one before counts whether kept or not, so a chain collapses to its first). Appends the kept
// detections, earliest first, to kept; returns one entry per line (lineCount of them).
// allocationFailed (when given) is set when memory ran out; nothing is returned then.
std::vector<CStatEntry> SplitIntoLines(const CWorkRefs& detections, CWorkRefs& kept,
                                       const CChrono& minDelta, int& lineCount, int& runnerCount,
                                       bool* allocationFailed = nullptr);

// Appends every runner's n-th detection (1-based, in bib then time order), earliest first.
void KeepNthPass(const CWorkRefs& detections, CWorkRefs& out, int n,
                 bool* allocationFailed = nullptr);

// One row per detector, ascending by detector id. groups (when given) receives each row's
// detections, in detector order, so that callers need not sort the snapshot again.
std::vector<CStatLineEntry> BuildDetectorRows(const CWorkRefs& snapshot,
                                              bool* allocationFailed = nullptr,
                                              std::vector<CWorkRefs>* groups = nullptr);
