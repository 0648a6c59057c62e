/*
 * Groups pointers to working copies without touching the copies. BuildDetectorRows splits a
 * snapshot by detector; SplitIntoLines and KeepNthPass sort one detector's detections by bib then
 * time and walk each runner's run. Each works on its own copy of the pointer vector, catches
 * std::bad_alloc and reports it through an optional flag.
 */
#include "export/RunnerStats.h"

#include <algorithm>
#include <new>

namespace {

// The end of the run of one runner that starts at begin.
std::size_t RunEnd(const CWorkRefs& sorted, std::size_t begin) {
  // begin must be below sorted.size(); the run relies on one runner's detections being adjacent
  // after the sort.
  std::size_t end = begin + 1;
  while (end < sorted.size() && SameRunner(*sorted[begin], *sorted[end])) ++end;
  return end;
}

void SetFailed(bool* flag, bool value) {
  if (flag != nullptr) *flag = value;
}

}  // namespace

std::vector<CStatEntry> SplitIntoLines(const CWorkRefs& detections, CWorkRefs& kept,
                                       const CChrono& minDelta, int& lineCount, int& runnerCount,
                                       bool* allocationFailed) {
  lineCount = 0;
  runnerCount = 0;
  SetFailed(allocationFailed, false);
  // The flag is cleared first; an empty input gives zero counts and no lines.
  if (detections.empty()) return {};
  try {
    CWorkRefs sorted = detections;
    std::stable_sort(sorted.begin(), sorted.end(), LessByBib);

    // Per entry of the sorted list: dropped or kept; per run: its kept count.
    std::vector<bool> dropped(sorted.size(), false);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t begin = 0; begin < sorted.size();) {
      const std::size_t end = RunEnd(sorted, begin);
      int keptInRun = static_cast<int>(end - begin);
      // Walks each run backwards, comparing every entry with its predecessor whether or not that
      // one was dropped: times 0 s, 20 s, 40 s and 120 s with minDelta 30 s drop 40 and 20, keep
      // 120, leaving 2 kept.
      for (std::size_t k = end - 1; k > begin; --k) {
        if (sorted[k]->time <= sorted[k - 1]->time + minDelta) {
          dropped[k] = true;
          --keptInRun;
        }
      }
      runs.emplace_back(begin, end);
      ++runnerCount;
      // The run's first entry is never dropped, so each runner keeps at least one detection and
      // lineCount is the largest kept count.
      lineCount = std::max(lineCount, keptInRun);
      begin = end;
    }

    std::vector<CStatEntry> lines(static_cast<std::size_t>(lineCount));
    for (int n = 0; n < lineCount; ++n) lines[static_cast<std::size_t>(n)].line = n + 1;

    CWorkRefs keptHere;
    for (const auto& [begin, end] : runs) {
      int number = 0;
      for (std::size_t k = begin; k < end; ++k) {
        if (dropped[k]) continue;
        CStatEntry& line = lines[static_cast<std::size_t>(number)];
        ++number;
        // An earlier time replaces the line's best; an equal time keeps the first bib in sorted
        // order.
        if (!line.bestTime.IsSet() || sorted[k]->time < line.bestTime) {
          line.bestTime = sorted[k]->time;
          line.bestBib = sorted[k]->bib;
        }
        keptHere.push_back(sorted[k]);
      }
      // number is at least 1 here, and the runner counts in the line of its last kept detection.
      ++lines[static_cast<std::size_t>(number - 1)].exactCount;
    }
    std::stable_sort(keptHere.begin(), keptHere.end(), LessByTime);
    kept.insert(kept.end(), keptHere.begin(), keptHere.end());

    int atLeast = 0;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      atLeast += line->exactCount;
      line->atLeastCount = atLeast;
    }
    return lines;
  } catch (const std::bad_alloc&) {
    lineCount = 0;
    runnerCount = 0;
    SetFailed(allocationFailed, true);
    return {};
  }
}

// Takes the n-th raw detection with no delta filter; runners with fewer than n detections are
// skipped, and n below 1 leaves out untouched.
void KeepNthPass(const CWorkRefs& detections, CWorkRefs& out, int n, bool* allocationFailed) {
  SetFailed(allocationFailed, false);
  if (n < 1) return;
  try {
    CWorkRefs sorted = detections;
    std::stable_sort(sorted.begin(), sorted.end(), LessByBib);
    CWorkRefs nth;
    for (std::size_t begin = 0; begin < sorted.size();) {
      const std::size_t end = RunEnd(sorted, begin);
      if (end - begin >= static_cast<std::size_t>(n)) nth.push_back(sorted[begin + n - 1]);
      begin = end;
    }
    std::stable_sort(nth.begin(), nth.end(), LessByTime);
    out.insert(out.end(), nth.begin(), nth.end());
  } catch (const std::bad_alloc&) {
    SetFailed(allocationFailed, true);
  }
}

// After the sort, each group's first entry is the detector's earliest set time, giving bestBib and
// bestTime; handicap and lineCount stay at their defaults.
std::vector<CStatLineEntry> BuildDetectorRows(const CWorkRefs& snapshot, bool* allocationFailed,
                                              std::vector<CWorkRefs>* groups) {
  SetFailed(allocationFailed, false);
  if (groups != nullptr) groups->clear();
  try {
    CWorkRefs sorted = snapshot;
    std::stable_sort(sorted.begin(), sorted.end(), LessByDetector);
    std::vector<CStatLineEntry> rows;
    for (std::size_t begin = 0; begin < sorted.size();) {
      std::size_t end = begin + 1;
      while (end < sorted.size() && sorted[end]->detectorId == sorted[begin]->detectorId) ++end;
      CStatLineEntry row;
      row.detectionCount = static_cast<int>(end - begin);
      row.detectorId = sorted[begin]->detectorId;
      row.bestBib = sorted[begin]->bib;
      row.bestTime = sorted[begin]->time;
      rows.push_back(std::move(row));
      if (groups != nullptr) {
        groups->emplace_back(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                             sorted.begin() + static_cast<std::ptrdiff_t>(end));
      }
      begin = end;
    }
    return rows;
  } catch (const std::bad_alloc&) {
    SetFailed(allocationFailed, true);
    // groups is cleared again so it stays parallel to the empty rows.
    if (groups != nullptr) groups->clear();
    return {};
  }
}
