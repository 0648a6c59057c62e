#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Chrono.h"
#include "detections/ZidResult.h"

// The process-wide list of recorded detections, in recording order, and its lock.

// Makes the time text, appends a valid record and, when writeJournal is set and a journal is
// wanted, queues its journal line with the list's count as row number under the list lock, so
// rows, list order and file order agree; then writes it (see Journal.h). Returns the new
// record.
CZidResultPtr AddResult(const std::string& detectorId, const std::string& bib,
                        const CChrono& moment, const CChrono& timeOfDay, int absoluteClock,
                        bool writeJournal);

// A live detection (box or manual insertion): AddResult with the BAbsClock setting and the
// journal on, then, with the lock released, hands the record to the registered forwarder.
CZidResultPtr RecordDetection(const std::string& bib, const std::string& detectorId,
                              const CChrono& moment, const CChrono& timeOfDay);

// Number of entries not removed by the operator.
int ValidResultCount();
// Drops every entry; records still shown elsewhere live on through their shared pointers.
void ClearResults();
// A copy of the list's pointers, taken under the lock.
std::vector<CZidResultPtr> RecordedResults();

// The list lock. The journal's queue of lines is filled under it, so journal order is list
// order; the journal file itself is written after it is released.
std::mutex& RecordedListMutex();
// The list itself; only while RecordedListMutex() is held.
const std::vector<CZidResultPtr>& RecordedResultsLocked();
