#include "base/LogPaneModel.h"

#include <algorithm>

void CLogPaneModel::AppendLine(const std::string& line) {
  std::lock_guard lock(m_mutex);
  const std::size_t top = m_topLine;
  m_lines.push_back(line);
  m_topLine = std::min(top + 1, m_lines.size() - 1);
}

std::size_t CLogPaneModel::LineCount() const {
  std::lock_guard lock(m_mutex);
  return m_lines.size();
}

void CLogPaneModel::RemoveFirstLines(std::size_t count) {
  std::lock_guard lock(m_mutex);
  count = std::min(count, m_lines.size());
  m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(count));
  m_topLine = m_topLine > count ? m_topLine - count : 0;
}

void CLogPaneModel::Clear() {
  std::lock_guard lock(m_mutex);
  m_lines.clear();
  m_topLine = 0;
}

std::vector<std::string> CLogPaneModel::Lines() const {
  std::lock_guard lock(m_mutex);
  return {m_lines.begin(), m_lines.end()};
}

std::size_t CLogPaneModel::TopLine() const {
  std::lock_guard lock(m_mutex);
  return m_topLine;
}
