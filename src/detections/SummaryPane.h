#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/PaneChangeNotice.h"

// One runner result returned by the race-management program.
struct CSummaryItem {
  std::string runner;
  int32_t bib = 0;  // 0 when not given
  std::string time, pass;
  std::string rank;  // a rank, or a status text when kind is 1
  int32_t kind = 0;  // 0: rank holds a rank; 1: a status text
};

// The pane is purged when it reaches this many lines.
inline constexpr std::size_t kSummaryPurgeAt = 8001;
inline constexpr std::size_t kSummaryPurgeCount = 2000;

// The summary pane without drawing. It guards its own items, because an addition goes on
// after a timed-out "Summary" wait. Entries only ever leave from the front (purge) or all at
// once (clear): a view catches up with AppendedCount, FirstKept and ItemsAppendedSince when the
// change notice reaches the main thread.
class CSummaryPaneModel {
 public:
  CSummaryPaneModel() : m_notice(EPane::kSummary) {}
  CSummaryPaneModel(const CSummaryPaneModel&) = delete;
  CSummaryPaneModel& operator=(const CSummaryPaneModel&) = delete;

  // Adds an entry at the end and the top line follows; from 8001 lines on the oldest 2000 go
  // (with the two purge lines in the log file), in the same locked step.
  void Append(CSummaryItem item);
  void Clear();

  std::size_t LineCount() const;
  std::vector<CSummaryItem> Items() const;
  std::optional<CSummaryItem> ItemAt(std::size_t line) const;
  std::size_t TopLine() const;
  void SetTopLine(std::size_t line);

  // Entries ever added, purged and cleared ones included.
  std::uint64_t AppendedCount() const;
  // The number (counted like AppendedCount) of the first entry still in the pane.
  std::uint64_t FirstKept() const;
  // The entries added after the first `count` ones that are still in the pane; count becomes
  // the number added so far, in the same step.
  std::vector<CSummaryItem> ItemsAppendedSince(std::uint64_t& count) const;

  CPaneChangeNotice& Notice() { return m_notice; }

 private:
  mutable std::mutex m_mutex;
  std::deque<CSummaryItem> m_items;
  std::size_t m_topLine = 0;
  std::uint64_t m_appended = 0;
  CPaneChangeNotice m_notice;
};

// Any thread: under the "Summary" lock, appends the entry; the pane takes it.
void AddSummaryEntry(CSummaryPaneModel& pane, CSummaryItem item);
void ClearSummaryPane(CSummaryPaneModel& pane);

// --- What the window draws --------------------------------------------------------------
struct CRgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const CRgb&) const = default;
};

// leadChars: the space before the column, in average character widths.
struct CSummaryColumn {
  std::string text;
  int leadChars = 0;
  int widthChars = 0;
};

// Bib ("%d", empty when 0), runner, time, pass, rank or status; the text colour follows kind.
struct CSummaryRow {
  std::array<CSummaryColumn, 5> columns;
  CRgb textColour;
};

inline constexpr CRgb kSummaryRankColour{0, 64, 0};      // dark green
inline constexpr CRgb kSummaryStatusColour{140, 70, 0};  // brown
inline constexpr CRgb kSummaryOtherColour{0, 0, 0};

CSummaryRow SummaryRow(const CSummaryItem& item);
