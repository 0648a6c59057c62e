#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/PaneChangeNotice.h"

inline constexpr std::size_t kLogPanePurgeAbove = 8000;
inline constexpr std::size_t kLogPanePurgeCount = 2000;

// The log pane's lines without drawing. The logger adds lines from any thread; the window
// reads them on the main thread when the change notice reaches it, at its own pace. Lines
// only ever leave from the front (purge) or all at once (clear), so a view that remembers how
// many lines it has seen catches up with AppendedCount, FirstKept and LinesAppendedSince.
class CLogPaneModel {
 public:
  CLogPaneModel() : m_notice(EPane::kLog) {}
  CLogPaneModel(const CLogPaneModel&) = delete;
  CLogPaneModel& operator=(const CLogPaneModel&) = delete;

  // Adds a line at the end; the top line follows. Above 8000 lines the oldest 2000 go; true
  // when that happened (the caller writes the two purge lines to the log file).
  bool Append(const std::string& line);
  // Main thread: the operator's clear command.
  void Clear();

  std::size_t LineCount() const;
  std::vector<std::string> Lines() const;
  // First line shown; it follows each addition.
  std::size_t TopLine() const;

  // Lines ever added, purged and cleared ones included.
  std::uint64_t AppendedCount() const;
  // The number (counted like AppendedCount) of the first line still in the pane.
  std::uint64_t FirstKept() const;
  // The lines added after the first `count` ones that are still in the pane; count becomes
  // the number of lines added so far, in the same step.
  std::vector<std::string> LinesAppendedSince(std::uint64_t& count) const;

  CPaneChangeNotice& Notice() { return m_notice; }

 private:
  mutable std::mutex m_mutex;
  std::deque<std::string> m_lines;
  std::size_t m_topLine = 0;
  std::uint64_t m_appended = 0;
  CPaneChangeNotice m_notice;
};
