/*
 * Builds working copies of recorded detections with their bib number and time read once, plus the
 * runner test and the orderings the statistics sort with. The snapshot copies under the
 * recorded-list lock, so the statistics can then use raw pointers into the owned copies without
 * it.
 */
#include "export/WorkResult.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "detections/RecordedList.h"

namespace {

void ReadBibNumber(const std::string& bib, int32_t& number, bool& has) {
  // "%d": leading blanks, a sign, digits.
  const char* begin = bib.c_str();
  char* end = nullptr;
  // errno is cleared because strtol only sets it on overflow: "12A" gives 12, "A12" no number,
  // "99999999999" no number.
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  has = end != begin && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
  number = has ? static_cast<int32_t>(value) : 0;
}

int CompareTimes(const CChrono& a, const CChrono& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

}  // namespace

CWorkResult::CWorkResult(const CZidResult& recorded) : CZidResult(recorded) {
  ReadBibNumber(bib, bibNumber, hasBibNumber);
  CChrono parsed;
  if (parsed.ParseTime(timeText)) time = parsed;
}

// The base is copied by the initializer and again by the assignment, which also copies the three
// added fields.
CWorkResult::CWorkResult(const CWorkResult& other) : CZidResult(other) {
  *this = other;
}

CWorkResult& CWorkResult::operator=(const CWorkResult& other) {
  if (this == &other) return *this;
  CZidResult::operator=(other);
  bibNumber = other.bibNumber;
  hasBibNumber = other.hasBibNumber;
  time = other.time;
  return *this;
}

// Numbered bibs match by number, so "12" and "012" are one runner; others match by exact text, and
// a numbered bib never matches an unnumbered one.
bool SameRunner(const CWorkResult& a, const CWorkResult& b) {
  if (a.hasBibNumber != b.hasBibNumber) return false;
  return a.hasBibNumber ? a.bibNumber == b.bibNumber : a.bib == b.bib;
}

bool LessByBib(const CWorkResult* a, const CWorkResult* b) {
  // Bibs compare as text, so "10" sorts before "9".
  if (const int c = a->bib.compare(b->bib); c != 0) return c < 0;
  return CompareTimes(a->time, b->time) < 0;
}

bool LessByTime(const CWorkResult* a, const CWorkResult* b) {
  if (const int c = CompareTimes(a->time, b->time); c != 0) return c < 0;
  return a->bib.compare(b->bib) < 0;
}

bool LessByDetector(const CWorkResult* a, const CWorkResult* b) {
  if (const int c = a->detectorId.compare(b->detectorId); c != 0) return c < 0;
  return LessByTime(a, b);
}

void TakeResultSnapshot(CWorkList& out, const std::string& detectorFilter) {
  const bool everyDetector = detectorFilter.empty() || detectorFilter == "*";
  // The lock is held for the whole copy so the list cannot change mid-walk.
  std::lock_guard lock(RecordedListMutex());
  for (const CZidResultPtr& result : RecordedResultsLocked()) {
    if (!result->IsValid()) continue;
    if (!everyDetector && result->detectorId != detectorFilter) continue;
    out.push_back(std::make_unique<CWorkResult>(*result));
  }
}

CWorkRefs RefsOf(const CWorkList& list) {
  CWorkRefs refs;
  refs.reserve(list.size());
  for (const auto& item : list) refs.push_back(item.get());
  return refs;
}
