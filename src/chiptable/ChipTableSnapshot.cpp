#include "chiptable/ChipTableSnapshot.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/TextUtil.h"

namespace {

// Spreads every input bit over the whole word, so that the low bits used as a slot number
// depend on all the bytes of the key.
uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// FNV-1a over the lower-cased bytes, so that chips differing only in letter case meet.
uint64_t ChipHash(std::string_view chip) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : chip) {
    h ^= static_cast<unsigned char>(LowerAscii(c));
    h *= 0x100000001b3ULL;
  }
  return Mix(h);
}

uint64_t BibHash(int32_t bib) {
  return Mix(static_cast<uint32_t>(bib));
}

std::string_view ChipOf(const CZidItem& row) {
  return std::string_view(row.chip);
}

// The row's chip equals the given text, ignoring the case of ASCII letters. A text holding a
// NUL byte never matches: stored chips hold none.
bool ChipEquals(const CZidItem& row, std::string_view chip) {
  if (chip.size() > static_cast<std::size_t>(kMaxChipLength)) return false;
  for (std::size_t i = 0; i < chip.size(); ++i) {
    if (row.chip[i] == '\0' || LowerAscii(row.chip[i]) != LowerAscii(chip[i])) return false;
  }
  return row.chip[chip.size()] == '\0';
}

}  // namespace

bool MakeZidItem(std::string_view chip, int32_t bib, CZidItem& row) {
  if (chip.empty() || chip.size() > static_cast<std::size_t>(kMaxChipLength) ||
      chip.find('\0') != std::string_view::npos) {
    return false;
  }
  row = CZidItem{};
  std::memcpy(row.chip, chip.data(), chip.size());
  row.bib = bib;
  return true;
}

CChipTableSnapshot::CChipTableSnapshot(std::vector<CZidItem> rows) : m_rows(std::move(rows)) {
  if (m_rows.empty()) return;
  // At most half the slots used keeps the probe sequences short.
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, m_rows.size() * 2));
  m_mask = static_cast<uint32_t>(slots - 1);
  m_chipSlots.assign(slots, kEmptySlot);
  m_bibSlots.assign(slots, kEmptySlot);

  // Rows are indexed in file order and a key already present is left alone, so each index
  // gives the first row of its key.
  for (uint32_t index = 0; index < m_rows.size(); ++index) {
    const CZidItem& row = m_rows[index];
    const std::string_view chip = ChipOf(row);
    for (uint32_t slot = static_cast<uint32_t>(ChipHash(chip)) & m_mask;;
         slot = (slot + 1) & m_mask) {
      if (m_chipSlots[slot] == kEmptySlot) {
        m_chipSlots[slot] = index;
        break;
      }
      if (ChipEquals(m_rows[m_chipSlots[slot]], chip)) break;
    }
    for (uint32_t slot = static_cast<uint32_t>(BibHash(row.bib)) & m_mask;;
         slot = (slot + 1) & m_mask) {
      if (m_bibSlots[slot] == kEmptySlot) {
        m_bibSlots[slot] = index;
        break;
      }
      if (m_rows[m_bibSlots[slot]].bib == row.bib) break;
    }
  }
}

const CZidItem* CChipTableSnapshot::FindChip(std::string_view chip) const {
  if (m_rows.empty() || chip.size() > static_cast<std::size_t>(kMaxChipLength)) return nullptr;
  for (uint32_t slot = static_cast<uint32_t>(ChipHash(chip)) & m_mask;;
       slot = (slot + 1) & m_mask) {
    const uint32_t index = m_chipSlots[slot];
    if (index == kEmptySlot) return nullptr;
    if (ChipEquals(m_rows[index], chip)) return &m_rows[index];
  }
}

const CZidItem* CChipTableSnapshot::FindBib(int32_t bib) const {
  if (m_rows.empty()) return nullptr;
  for (uint32_t slot = static_cast<uint32_t>(BibHash(bib)) & m_mask;; slot = (slot + 1) & m_mask) {
    const uint32_t index = m_bibSlots[slot];
    if (index == kEmptySlot) return nullptr;
    if (m_rows[index].bib == bib) return &m_rows[index];
  }
}
