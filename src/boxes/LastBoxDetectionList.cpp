/*
 * Keeps each chip's last detection in a most-recent-first list: Update moves or inserts at the
 * head and Trim pops from the tail, so the oldest fall out.
 */
#include "boxes/LastBoxDetectionList.h"

const CBoxDetection* CLastBoxDetectionList::Find(std::string_view chip) const {
  // A linear scan: the list holds a few dozen entries.
  for (const CBoxDetection& entry : m_entries) {
    if (entry.chip == chip) return &entry;
  }
  return nullptr;
}

void CLastBoxDetectionList::Update(std::string_view chip, const CChrono& time) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->chip == chip) {
      it->time = time;
      // splice relinks the node without copying, so a pointer from Find stays valid.
      m_entries.splice(m_entries.begin(), m_entries, it);
      Trim();
      return;
    }
  }
  m_entries.push_front(CBoxDetection{time, std::string(chip)});
  Trim();
}

void CLastBoxDetectionList::SetLimit(std::size_t limit) {
  m_limit = limit;
  Trim();
}

void CLastBoxDetectionList::Trim() {
  while (m_entries.size() > m_limit) m_entries.pop_back();
}
