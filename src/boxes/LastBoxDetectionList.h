#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>

#include "core/Chrono.h"

// The last detection of one chip on a box.
struct CBoxDetection {
  CChrono time;      // absolute time
  std::string chip;  // chip text exactly as in the detection (decimal chip or bib)
};

// The last detection of each recently read chip on one box, most recent first, at most one
// entry per chip text and at most the limit in all. Used only by its box's thread.
class CLastBoxDetectionList {
 public:
  explicit CLastBoxDetectionList(std::size_t limit = 50) : m_limit(limit) {}

  // The entry whose chip equals the text exactly (case-sensitive), or null. The pointer stays
  // valid until that entry is pushed out or the list is cleared.
  const CBoxDetection* Find(std::string_view chip) const;
  // Puts the chip at the head with this time (moving its entry there if it has one), then drops
  // the oldest entries beyond the limit.
  void Update(std::string_view chip, const CChrono& time);
  void Clear() { m_entries.clear(); }
  std::size_t Count() const { return m_entries.size(); }
  // Drops the oldest entries beyond the new limit at once.
  void SetLimit(std::size_t limit);

 private:
  void Trim();

  std::list<CBoxDetection> m_entries;
  std::size_t m_limit;
};
