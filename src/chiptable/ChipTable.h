#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chiptable/ChipTableSnapshot.h"

// The process-wide chip translation table. Lookups read an immutable snapshot that a load
// or a clear replaces as a whole, so a lookup on any thread sees either the old table or the
// new one, never a half-built one. Lookups take no lock.

// Most rows a table may hold; a file with more is refused, so memory stays bounded.
inline constexpr int kMaxChipTableEntries = 1000000;

// Scoped guard of the one process-wide table lock that loads and clears take. The lock is
// recursive: a holder may clear or load.
class CZidTableLocker {
 public:
  CZidTableLocker();
  ~CZidTableLocker();
  CZidTableLocker(const CZidTableLocker&) = delete;
  CZidTableLocker& operator=(const CZidTableLocker&) = delete;
};

// Empties the table (under the table lock).
void ClearChipTable();

// Appends one row to the table in memory (under the table lock). False when the chip is empty,
// longer than kMaxChipLength or holds a NUL byte, or when the table is full. Each call copies
// the table; loads build their rows aside and publish them once instead.
bool AddChipEntry(std::string_view chip, int32_t bib);

// Makes these rows the table that lookups see (under the table lock).
void PublishChipTable(std::vector<CZidItem> rows);

// Empty table: false, bib untouched. Otherwise bib becomes -1, then the bib of the first row
// whose chip equals the given one (ASCII letters compared without case); true when found.
bool LookupBib(std::string_view chip, int& bib);

// Chip of the first row with this bib; the bib in decimal when no row has it. Always true.
bool LookupChip(uint16_t bib, std::string& chip);
// Chip of the first row with this bib, any bib a row can hold; false (chip untouched) when no
// row has it, so a chip that happens to read as its own bib is still found.
bool FindChipOfBib(int32_t bib, std::string& chip);

// Number of rows; 0 means that no table is loaded.
int GetChipTableCount();

// The current table, for callers that need several answers from the same table.
std::shared_ptr<const CChipTableSnapshot> ChipTableSnapshot();
