#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Longest chip a row holds; a longer chip is never stored (cutting it could make two chips
// collide and give a runner someone else's bib).
inline constexpr int kMaxChipLength = 63;

// One row of the chip translation table.
struct CZidItem {
  char chip[kMaxChipLength + 1] = {};  // NUL-terminated, exactly as read from the file
  int32_t bib = 0;
};

// Fills a row; false (row untouched) when the chip is empty, longer than kMaxChipLength or
// holds a NUL byte.
bool MakeZidItem(std::string_view chip, int32_t bib, CZidItem& row);

// An immutable chip table: the rows in file order plus two hash indexes that give the first
// row of a chip (letter case ignored, ASCII letters only) and the first row of a bib. Readers
// share a snapshot while a reload builds the next one aside.
class CChipTableSnapshot {
 public:
  explicit CChipTableSnapshot(std::vector<CZidItem> rows);

  int Count() const { return static_cast<int>(m_rows.size()); }
  const std::vector<CZidItem>& Rows() const { return m_rows; }

  // First row whose chip equals the given one, ignoring the case of ASCII letters; or null.
  const CZidItem* FindChip(std::string_view chip) const;
  // First row with this bib; or null.
  const CZidItem* FindBib(int32_t bib) const;

 private:
  static constexpr uint32_t kEmptySlot = UINT32_MAX;

  std::vector<CZidItem> m_rows;
  // Open addressing with linear probing; each slot holds a row index or kEmptySlot.
  std::vector<uint32_t> m_chipSlots;
  std::vector<uint32_t> m_bibSlots;
  uint32_t m_mask = 0;
};
