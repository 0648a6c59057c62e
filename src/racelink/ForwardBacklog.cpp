/*
 * Waiting forwarding lines are kept in a deque bounded by m_capacity; every insertion trims from
 * the front and adds the trimmed count to m_overflow until TakeOverflow collects it.
 */
#include "racelink/ForwardBacklog.h"

#include <algorithm>

void CForwardBacklog::PushBack(std::string line) {
  m_lines.push_back(std::move(line));
  Trim();
}

void CForwardBacklog::PushFront(std::vector<std::string> lines) {
  m_lines.insert(m_lines.begin(), std::make_move_iterator(lines.begin()),
                 std::make_move_iterator(lines.end()));
  Trim();
}

std::vector<std::string> CForwardBacklog::TakeFront(std::size_t count) {
  const std::size_t n = std::min(count, m_lines.size());
  std::vector<std::string> taken(std::make_move_iterator(m_lines.begin()),
                                 std::make_move_iterator(m_lines.begin() + static_cast<long>(n)));
  m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<long>(n));
  return taken;
}

long long CForwardBacklog::TakeOverflow() {
  const long long overflow = m_overflow;
  m_overflow = 0;
  return overflow;
}

void CForwardBacklog::Trim() {
  // Trimming always drops from the front, so lines just put back by PushFront are lost first; with
  // capacity 100000 and 100003 lines, the 3 oldest go and m_overflow grows by 3.
  if (m_lines.size() <= m_capacity) return;
  const std::size_t excess = m_lines.size() - m_capacity;
  m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<long>(excess));
  m_overflow += static_cast<long long>(excess);
}
