/*
 * Keeps the log pane's lines in a mutex-guarded deque, along with a running count of lines ever
 * added, so that a reader on another thread can fetch only what is new. Each change posts the
 * pane's coalesced notice once the lock is released.
 */
#include "base/LogPaneModel.h"

#include <algorithm>

bool CLogPaneModel::Append(const std::string& line) {
  bool purged = false;
  {
    std::lock_guard lock(m_mutex);
    const std::size_t top = m_topLine;
    m_lines.push_back(line);
    ++m_appended;
    // The top line moves down one but stays on a held line: with top 4 and 5 lines, the sixth line
    // makes it min(5, 5) = 5.
    m_topLine = std::min(top + 1, m_lines.size() - 1);
    if (m_lines.size() > kLogPanePurgeAbove) {
      m_lines.erase(m_lines.begin(),
                    m_lines.begin() + static_cast<std::ptrdiff_t>(kLogPanePurgeCount));
      // Example: with 8001 lines and top 8000, 6001 lines remain and top becomes 6000; a top of
      // 2000 or less drops to 0.
      m_topLine = m_topLine > kLogPanePurgeCount ? m_topLine - kLogPanePurgeCount : 0;
      purged = true;
    }
  }
  // Outside the lock, as CPaneChangeNotice asks of its models.
  m_notice.Changed();
  return purged;
}

void CLogPaneModel::Clear() {
  {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    m_topLine = 0;
  }
  m_notice.Changed();
}

std::size_t CLogPaneModel::LineCount() const {
  std::lock_guard lock(m_mutex);
  return m_lines.size();
}

std::vector<std::string> CLogPaneModel::Lines() const {
  std::lock_guard lock(m_mutex);
  return {m_lines.begin(), m_lines.end()};
}

std::size_t CLogPaneModel::TopLine() const {
  std::lock_guard lock(m_mutex);
  return m_topLine;
}

std::uint64_t CLogPaneModel::AppendedCount() const {
  std::lock_guard lock(m_mutex);
  return m_appended;
}

std::uint64_t CLogPaneModel::FirstKept() const {
  std::lock_guard lock(m_mutex);
  return m_appended - m_lines.size();
}

std::vector<std::string> CLogPaneModel::LinesAppendedSince(std::uint64_t& count) const {
  std::lock_guard lock(m_mutex);
  const std::uint64_t firstKept = m_appended - m_lines.size();
  const std::uint64_t first = std::max(count, firstKept);
  count = m_appended;
  if (first >= m_appended) return {};
  return {m_lines.begin() + static_cast<std::ptrdiff_t>(first - firstKept), m_lines.end()};
}
