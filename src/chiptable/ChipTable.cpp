#include "chiptable/ChipTable.h"

#include <mutex>
#include <utility>

namespace {

// The table lock serialises loads and clears; the snapshot mutex only guards the pointer
// swap, so lookups never wait for a load.
struct CChipTableState {
  std::recursive_mutex tableLock;
  std::mutex snapshotMutex;
  std::shared_ptr<const CChipTableSnapshot> snapshot;
};

CChipTableState& State() {
  static CChipTableState state;
  return state;
}

}  // namespace

CZidTableLocker::CZidTableLocker() {
  State().tableLock.lock();
}

CZidTableLocker::~CZidTableLocker() {
  State().tableLock.unlock();
}

std::shared_ptr<const CChipTableSnapshot> ChipTableSnapshot() {
  CChipTableState& state = State();
  std::lock_guard lock(state.snapshotMutex);
  return state.snapshot;
}

void PublishChipTable(std::vector<CZidItem> rows) {
  CZidTableLocker locker;
  std::shared_ptr<const CChipTableSnapshot> next;
  if (!rows.empty()) next = std::make_shared<const CChipTableSnapshot>(std::move(rows));
  CChipTableState& state = State();
  {
    std::lock_guard lock(state.snapshotMutex);
    next.swap(state.snapshot);
  }
  // The old table is released here, outside the snapshot mutex (or later by its last reader).
}

void ClearChipTable() {
  PublishChipTable({});
}

bool AddChipEntry(std::string_view chip, int32_t bib) {
  CZidItem row;
  if (!MakeZidItem(chip, bib, row)) return false;
  CZidTableLocker locker;
  std::vector<CZidItem> rows;
  if (const auto current = ChipTableSnapshot()) rows = current->Rows();
  if (rows.size() >= static_cast<std::size_t>(kMaxChipTableEntries)) return false;
  rows.push_back(row);
  PublishChipTable(std::move(rows));
  return true;
}

bool LookupBib(std::string_view chip, int& bib) {
  const auto table = ChipTableSnapshot();
  if (!table || table->Count() == 0) return false;
  bib = -1;
  const CZidItem* row = table->FindChip(chip);
  if (row == nullptr) return false;
  bib = row->bib;
  return true;
}

bool LookupChip(uint16_t bib, std::string& chip) {
  // The 16-bit bib is widened without sign: bib 65535 never matches a row of bib -1.
  const int32_t wanted = static_cast<int32_t>(bib);
  const auto table = ChipTableSnapshot();
  const CZidItem* row = table ? table->FindBib(wanted) : nullptr;
  chip = row != nullptr ? std::string(row->chip) : std::to_string(wanted);
  return true;
}

bool FindChipOfBib(int32_t bib, std::string& chip) {
  const auto table = ChipTableSnapshot();
  const CZidItem* row = table ? table->FindBib(bib) : nullptr;
  if (row == nullptr) return false;
  chip = std::string(row->chip);
  return true;
}

int GetChipTableCount() {
  const auto table = ChipTableSnapshot();
  return table ? table->Count() : 0;
}
