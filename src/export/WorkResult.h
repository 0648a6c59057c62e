#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Chrono.h"
#include "detections/ZidResult.h"

// A working copy of a recorded detection, with its bib and time read once for the statistics.
class CWorkResult : public CZidResult {
 public:
  CWorkResult() = default;
  explicit CWorkResult(const CZidResult& recorded);
  CWorkResult(const CWorkResult& other);
  CWorkResult& operator=(const CWorkResult& other);

  // The leading decimal number of the bib; hasBibNumber is false when the bib does not start
  // with one (or it does not fit 32 bits), and such bibs group by their text.
  int32_t bibNumber = 0;
  bool hasBibNumber = false;
  // The time text read with ParseTime; unset when it does not read (an absolute time text).
  CChrono time;
};

// A snapshot owns its copies; the statistics work on pointers into it.
using CWorkList = std::vector<std::unique_ptr<CWorkResult>>;
using CWorkRefs = std::vector<const CWorkResult*>;

// True when two copies belong to the same runner.
bool SameRunner(const CWorkResult& a, const CWorkResult& b);

// Orderings: byte-wise texts, times with unset after every set time.
bool LessByBib(const CWorkResult* a, const CWorkResult* b);       // bib, time
bool LessByTime(const CWorkResult* a, const CWorkResult* b);      // time, bib
bool LessByDetector(const CWorkResult* a, const CWorkResult* b);  // detector, time, bib

// Appends a copy of every valid recorded detection whose detector is the filter (every valid
// one when the filter is empty or "*"), in recording order, under the list lock.
void TakeResultSnapshot(CWorkList& out, const std::string& detectorFilter);

// Pointers to every copy of a snapshot, in snapshot order.
CWorkRefs RefsOf(const CWorkList& list);
