/*
 * Keeps the detections pane's lines in a locked deque, with a top line and a running count of
 * every line ever appended, and lays out each line's tab-separated columns for drawing.
 * AddDetectionLine formats a line and appends it while holding the named "Detections" resource
 * lock. Append may purge the oldest lines, and it raises the change notice only after the model's
 * own lock is released. A view remembers AppendedCount and catches up through ItemsAppendedSince,
 * whose arithmetic works because lines leave only from the front or all at once.
 */
#include "detections/DetectionsPane.h"

#include <algorithm>
#include <iterator>

#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "platform/ResourceMutex.h"

void CDetectionsPaneModel::Append(CDetectionItem item, bool follow) {
  bool purged = false;
  {
    std::lock_guard lock(m_mutex);
    const std::size_t previousTop = m_topLine;
    m_items.push_back(std::move(item));
    ++m_appended;
    // The top line moves one step per new line and is capped at the last line; with an empty pane
    // before the push it stays at 0.
    if (follow) m_topLine = std::min(previousTop + 1, m_items.size() - 1);
    // Example: the 12001st line triggers the purge and leaves 10001 lines.
    if (m_items.size() > kDetectionsPurgeAbove) {
      m_items.erase(m_items.begin(),
                    m_items.begin() + static_cast<std::ptrdiff_t>(kDetectionsPurgeCount));
      if (follow) {
        ShowLastLinesLocked();
      } else {
        // Not following: keep the lines the operator is reading in view.
        m_topLine = m_topLine > kDetectionsPurgeCount ? m_topLine - kDetectionsPurgeCount : 0;
      }
      purged = true;
    }
  }
  if (purged) {
    // The log file only: a purge line in the log pane would be noise for the operator.
    LogToFile("Purge Detections Window content...");
    LogToFile("Purge Detections Window done");
  }
  // Raised outside the lock, so the model's mutex is not held while the notice runs.
  m_notice.Changed();
}

std::uint64_t CDetectionsPaneModel::AppendedCount() const {
  std::lock_guard lock(m_mutex);
  return m_appended;
}

std::vector<CDetectionItem> CDetectionsPaneModel::ItemsAppendedSince(std::uint64_t& count) const {
  std::lock_guard lock(m_mutex);
  // Purged and cleared lines take the lowest numbers. Example: with 12001 appended and 10001 kept,
  // firstKept is 2000, and a view at count 1500 gets every kept item from index 0.
  const std::uint64_t firstKept = m_appended - m_items.size();
  const std::uint64_t first = std::max(count, firstKept);
  count = m_appended;
  // When nothing is new, none is returned, but count is still brought up to m_appended.
  if (first >= m_appended) return {};
  return {m_items.begin() + static_cast<std::ptrdiff_t>(first - firstKept), m_items.end()};
}

void CDetectionsPaneModel::Clear() {
  {
    std::lock_guard lock(m_mutex);
    m_items.clear();
    m_topLine = 0;
  }
  m_notice.Changed();
}

std::uint64_t CDetectionsPaneModel::FirstKept() const {
  std::lock_guard lock(m_mutex);
  return m_appended - m_items.size();
}

std::size_t CDetectionsPaneModel::LineCount() const {
  std::lock_guard lock(m_mutex);
  return m_items.size();
}

std::vector<CDetectionItem> CDetectionsPaneModel::Items() const {
  std::lock_guard lock(m_mutex);
  return {m_items.begin(), m_items.end()};
}

std::optional<CDetectionItem> CDetectionsPaneModel::ItemAt(std::size_t line) const {
  std::lock_guard lock(m_mutex);
  if (line >= m_items.size()) return std::nullopt;
  return m_items[line];
}

std::size_t CDetectionsPaneModel::TopLine() const {
  std::lock_guard lock(m_mutex);
  return m_topLine;
}

void CDetectionsPaneModel::SetTopLine(std::size_t line) {
  std::lock_guard lock(m_mutex);
  // Clamped to the last line, and 0 for an empty pane.
  m_topLine = m_items.empty() ? 0 : std::min(line, m_items.size() - 1);
}

void CDetectionsPaneModel::ShowLastLines() {
  std::lock_guard lock(m_mutex);
  ShowLastLinesLocked();
}

void CDetectionsPaneModel::ShowLastLinesLocked() {
  m_topLine =
      m_items.size() > kDetectionsLastLinesShown ? m_items.size() - kDetectionsLastLinesShown : 0;
}

void AddDetectionLine(CDetectionsPaneModel& pane, const std::string& text,
                      const CZidResultPtr& record, const CChrono& timeOfDay) {
  // Built before the lock: the wait is for the pane, not for the text.
  std::string line = timeOfDay.FormatRoundedDays();
  line += " \xC2\xA4 ";  // the currency sign, in UTF-8
  line += EscapeLineBreaks(text);
  // Read before the wait on the pane lock.
  const bool follow = AppSettings().BScrollDetections.load() != 0;
  // The addition goes on after a timed-out wait: a stuck window never loses a detection line.
  CResourceLock paneLock(CResourceMutex::Named("Detections"));
  pane.Append(CDetectionItem{record, std::move(line)}, follow);
}

void ClearDetectionsPane(CDetectionsPaneModel& pane) {
  pane.Clear();
}

std::vector<int> DetectionColumnStarts(const std::vector<CDetectionColumn>& columns,
                                       const std::vector<int>& textWidths, int charWidth, int x) {
  std::vector<int> starts;
  // stop is the next fixed tab stop and from is one gap past the previous text's end; the later
  // one wins. Example with charWidth 8, x 0 and a first text 120 px wide: column two starts at
  // max(88, 128) = 128.
  int stop = x;
  int from = x;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int start = std::max(stop, from);
    starts.push_back(start);
    const int textWidth = i < textWidths.size() ? textWidths[i] : 0;
    stop += (columns[i].widthChars + kDetectionColumnGapChars) * charWidth;
    from = start + textWidth + kDetectionColumnGapChars * charWidth;
  }
  return starts;
}

std::vector<CDetectionColumn> DetectionLineColumns(const std::string& line) {
  constexpr std::size_t kColumns = std::size(kDetectionColumnChars);
  std::vector<CDetectionColumn> columns;
  std::size_t start = 0;
  // At most three tabs are split, so the last column keeps whatever remains, further tabs
  // included.
  while (columns.size() + 1 < kColumns) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) break;
    columns.push_back({line.substr(start, tab - start), 0});
    start = tab + 1;
  }
  columns.push_back({line.substr(start), 0});
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i].widthChars = kDetectionColumnChars[i];
  // A leading '+' is the "+24h" prefix of a later race day, which needs the wider first column.
  if (!line.empty() && line.front() == '+') columns[0].widthChars = kDetectionFirstColumnDaysChars;
  return columns;
}

bool ShowsRemovedMark(const CDetectionItem& item) {
  // A line without a record never shows the mark.
  return item.record && item.record->valid.load() == 0;
}
