#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/PaneChangeNotice.h"
#include "core/Chrono.h"
#include "detections/ZidResult.h"

// One line of the detections pane and the recorded detection it shows. The record is shared
// with the recorded list; a line may have none.
struct CDetectionItem {
  CZidResultPtr record;
  std::string text;
};

inline constexpr std::size_t kDetectionsPurgeAbove = 12000;
inline constexpr std::size_t kDetectionsPurgeCount = 2000;
// Lines left visible above the bottom when the pane jumps to its last lines.
inline constexpr std::size_t kDetectionsLastLinesShown = 15;

// The detections pane without drawing: its lines and its top line. Box threads add while the
// main thread reads, clears and selects, and an addition goes on after a timed-out
// "Detections" wait, so the model guards its own items. Lines only ever leave from the front
// (purge) or all at once (clear): a view that remembers how many lines it has seen catches up
// with AppendedCount, FirstKept and ItemsAppendedSince when the change notice reaches the main
// thread.
class CDetectionsPaneModel {
 public:
  CDetectionsPaneModel() : m_notice(EPane::kDetections) {}
  CDetectionsPaneModel(const CDetectionsPaneModel&) = delete;
  CDetectionsPaneModel& operator=(const CDetectionsPaneModel&) = delete;

  // Adds a line at the end; the top line follows when follow is set. Above 12000 lines the
  // oldest 2000 go (with the two purge lines in the log file), in the same locked step so two
  // adders never purge twice.
  void Append(CDetectionItem item, bool follow);
  void Clear();
  // The operator removed or restored detections: the lines stay, their marks change.
  void MarksChanged() { m_notice.Changed(); }

  std::size_t LineCount() const;
  std::vector<CDetectionItem> Items() const;
  // The item of one line; none when the line no longer exists.
  std::optional<CDetectionItem> ItemAt(std::size_t line) const;

  // First line shown. The window reports the operator's own scrolling with SetTopLine, so
  // that the next line follows from there.
  std::size_t TopLine() const;
  void SetTopLine(std::size_t line);
  // Top line = line count - 15 (the scroll check box switched on).
  void ShowLastLines();

  // Lines ever added, purged and cleared ones included: a view remembers it and later asks
  // for what came since.
  std::uint64_t AppendedCount() const;
  // The items added after the first `count` ones that are still in the pane; count becomes
  // the number of lines added so far, in the same step.
  std::vector<CDetectionItem> ItemsAppendedSince(std::uint64_t& count) const;
  // The number (counted like AppendedCount) of the first line still in the pane.
  std::uint64_t FirstKept() const;

  CPaneChangeNotice& Notice() { return m_notice; }

 private:
  void ShowLastLinesLocked();

  mutable std::mutex m_mutex;
  std::deque<CDetectionItem> m_items;
  std::size_t m_topLine = 0;
  std::uint64_t m_appended = 0;
  CPaneChangeNotice m_notice;
};

// Any thread: under the "Detections" lock, adds the line "<time of day> ¤ <text>" with the
// rounded time of day ("+24h ..." on later race days) and the caller's text with its line
// breaks escaped, cut to 1023 bytes. The pane follows when BScrollDetections is set.
void AddDetectionLine(CDetectionsPaneModel& pane, const std::string& text,
                      const CZidResultPtr& record, const CChrono& timeOfDay);
void ClearDetectionsPane(CDetectionsPaneModel& pane);

// --- What the window draws --------------------------------------------------------------
inline constexpr int kDetectionRowPixels = 16;
inline constexpr int kRemovedMarkColumnPixels = 20;
// Widths in average character widths; each column starts one character after the previous.
inline constexpr int kDetectionColumnGapChars = 1;
inline constexpr int kDetectionColumnChars[] = {10, 25, 30, 80};
// The first column of a line of a later race day ("+24h ...").
inline constexpr int kDetectionFirstColumnDaysChars = 15;

struct CDetectionColumn {
  std::string text;
  int widthChars = 0;
};

// The line split at its tabs into at most four columns; a fourth column keeps the rest of the
// line, tabs included, so nothing is hidden.
std::vector<CDetectionColumn> DetectionLineColumns(const std::string& line);
// Where each column's text starts, from the pixel x of the first column: the columns are tab
// stops, so a text wider than its column (the first holds the time and the box label) pushes
// the next one to one character past its end rather than being cut.
std::vector<int> DetectionColumnStarts(const std::vector<CDetectionColumn>& columns,
                                       const std::vector<int>& textWidths, int charWidth, int x);
// True when the line's detection was removed by the operator (drawn with the mark).
bool ShowsRemovedMark(const CDetectionItem& item);
