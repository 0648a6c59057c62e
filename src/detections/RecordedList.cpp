#include "detections/RecordedList.h"

#include <atomic>
#include <memory>
#include <shared_mutex>

#include "base/SettingsCatalogue.h"
#include "detections/DetectionForwarder.h"
#include "detections/Journal.h"
#include "detections/JournalLine.h"

namespace {

struct CRecordedList {
  std::mutex mutex;
  std::vector<CZidResultPtr> results;
};

CRecordedList& List() {
  static CRecordedList list;
  return list;
}

// Forwarding runs under a shared lock so that, once SetDetectionForwarder returns, the
// previous forwarder is no longer in use and its owner may destroy it.
struct CForwarderSlot {
  std::shared_mutex mutex;
  IDetectionForwarder* forwarder = nullptr;
};

CForwarderSlot& Forwarder() {
  static CForwarderSlot slot;
  return slot;
}

}  // namespace

std::mutex& RecordedListMutex() {
  return List().mutex;
}

const std::vector<CZidResultPtr>& RecordedResultsLocked() {
  return List().results;
}

CZidResultPtr AddResult(const std::string& detectorId, const std::string& bib,
                        const CChrono& moment, const CChrono& timeOfDay, int absoluteClock,
                        bool writeJournal) {
  auto result = std::make_shared<CZidResult>();
  result->bib = JournalField(bib);
  result->timeText = MakeTimeText(moment, timeOfDay, absoluteClock);
  result->detectorId = JournalField(detectorId);
  result->absoluteClock = absoluteClock;

  bool queued = false;
  {
    std::lock_guard lock(List().mutex);
    List().results.push_back(result);
    if (writeJournal) {
      queued = QueueJournalLineLocked(static_cast<int>(List().results.size()), *result);
    }
  }
  // Written outside the list lock: readers of the list never wait for the disk.
  if (queued) WriteWaitingJournalLines();
  return result;
}

CZidResultPtr RecordDetection(const std::string& bib, const std::string& detectorId,
                              const CChrono& moment, const CChrono& timeOfDay) {
  CZidResultPtr result =
      AddResult(detectorId, bib, moment, timeOfDay, AppSettings().BAbsClock.load(), true);
  if (!result) return result;
  std::shared_lock lock(Forwarder().mutex);
  if (Forwarder().forwarder) Forwarder().forwarder->Forward(*result);
  return result;
}

void SetDetectionForwarder(IDetectionForwarder* forwarder) {
  std::unique_lock lock(Forwarder().mutex);
  Forwarder().forwarder = forwarder;
}

int ValidResultCount() {
  std::lock_guard lock(List().mutex);
  int count = 0;
  for (const CZidResultPtr& result : List().results) {
    if (result->IsValid()) ++count;
  }
  return count;
}

void ClearResults() {
  std::vector<CZidResultPtr> dropped;
  {
    std::lock_guard lock(List().mutex);
    dropped.swap(List().results);
  }
  // The records are freed here, after the lock: box threads need not wait for it.
}

std::vector<CZidResultPtr> RecordedResults() {
  std::lock_guard lock(List().mutex);
  return List().results;
}
