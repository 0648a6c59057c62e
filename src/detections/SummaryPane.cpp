/*
 * Keeps the summary pane's entries in a deque guarded by a mutex, together with a top line and a
 * running total of appends. Once 8001 entries are held, an append drops the oldest 2000. Each
 * change fires the pane notice after the lock is released. The running total lets a view fetch
 * only the entries it has not yet seen, across purges and clears.
 */
#include "detections/SummaryPane.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/ResourceMutex.h"

void CSummaryPaneModel::Append(CSummaryItem item) {
  bool purged = false;
  {
    std::lock_guard lock(m_mutex);
    const std::size_t previousTop = m_topLine;
    m_items.push_back(std::move(item));
    ++m_appended;
    // The top line follows each append but never passes the last entry. With a top of 4 and five
    // entries after the push, it stays at 4.
    m_topLine = std::min(previousTop + 1, m_items.size() - 1);
    if (m_items.size() >= kSummaryPurgeAt) {
      m_items.erase(m_items.begin(),
                    m_items.begin() + static_cast<std::ptrdiff_t>(kSummaryPurgeCount));
      // With 8001 entries and a top of 8000, 6001 entries remain and the top becomes 6000. A top
      // that was among the purged lines goes to 0.
      m_topLine = m_topLine > kSummaryPurgeCount ? m_topLine - kSummaryPurgeCount : 0;
      purged = true;
    }
  }
  if (purged) {
    // The log lines and the notice come after the lock is released, so readers of the pane never
    // wait on the log file.
    LogToFile("Purge Summary Window content...");
    LogToFile("Purge Summary Window done");
  }
  m_notice.Changed();
}

void CSummaryPaneModel::Clear() {
  {
    std::lock_guard lock(m_mutex);
    m_items.clear();
    m_topLine = 0;
  }
  m_notice.Changed();
}

std::uint64_t CSummaryPaneModel::AppendedCount() const {
  std::lock_guard lock(m_mutex);
  return m_appended;
}

std::uint64_t CSummaryPaneModel::FirstKept() const {
  std::lock_guard lock(m_mutex);
  // After 8001 appends and one purge this gives 8001 − 6001 = 2000. After Clear it equals
  // AppendedCount, because the deque is empty.
  return m_appended - m_items.size();
}

std::vector<CSummaryItem> CSummaryPaneModel::ItemsAppendedSince(std::uint64_t& count) const {
  std::lock_guard lock(m_mutex);
  const std::uint64_t firstKept = m_appended - m_items.size();
  // A count that falls before the purged front starts at the first kept entry. Entries already
  // gone are skipped silently.
  const std::uint64_t first = std::max(count, firstKept);
  count = m_appended;
  if (first >= m_appended) return {};
  // With firstKept 2000 and count 5000, the copy starts at deque index 3000.
  return {m_items.begin() + static_cast<std::ptrdiff_t>(first - firstKept), m_items.end()};
}

std::size_t CSummaryPaneModel::LineCount() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

std::vector<CSummaryItem> CSummaryPaneModel::Items() const {
  std::lock_guard lock(m_mutex);
  return {m_items.begin(), m_items.end()};
}

std::optional<CSummaryItem> CSummaryPaneModel::ItemAt(std::size_t line) const {
  std::lock_guard lock(m_mutex);
  if (line >= m_items.size()) return std::nullopt;
  return m_items[line];
}

std::size_t CSummaryPaneModel::TopLine() const {
  std::lock_guard lock(m_mutex);
  return m_topLine;
}

void CSummaryPaneModel::SetTopLine(std::size_t line) {
  std::lock_guard lock(m_mutex);
  // The line is clamped to the last entry, and an empty pane gives 0.
  m_topLine = m_items.empty() ? 0 : std::min(line, m_items.size() - 1);
}

void AddSummaryEntry(CSummaryPaneModel& pane, CSummaryItem item) {
  // The addition goes on after a timed-out wait: a stuck window never loses a result.
  CResourceLock paneLock(CResourceMutex::Named("Summary"));
  pane.Append(std::move(item));
}

void ClearSummaryPane(CSummaryPaneModel& pane) {
  pane.Clear();
}

CSummaryRow SummaryRow(const CSummaryItem& item) {
  CSummaryRow row;
  row.columns = {{
      {item.bib != 0 ? std::to_string(item.bib) : std::string(), 1, 5},
      {item.runner, 1, 25},
      {item.time, 1, 10},
      {item.pass, 2, 5},
      {item.rank, 1, 80},
  }};
  // Kind 0 uses the rank colour and kind 1 the status colour. Any other value is drawn in black.
  row.textColour = item.kind == 0   ? kSummaryRankColour
                   : item.kind == 1 ? kSummaryStatusColour
                                    : kSummaryOtherColour;
  return row;
}
