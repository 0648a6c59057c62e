#pragma once

#include <cstddef>
#include <string>

// The log pane as the logger sees it; the window implements it, tests use CLogPaneModel.
class ILogPane {
 public:
  virtual ~ILogPane() = default;
  // Adds a line at the end; the pane follows new lines.
  virtual void AppendLine(const std::string& line) = 0;
  virtual std::size_t LineCount() const = 0;
  virtual void RemoveFirstLines(std::size_t count) = 0;
  virtual void Clear() = 0;
};

inline constexpr std::size_t kLogPanePurgeAbove = 8000;
inline constexpr std::size_t kLogPanePurgeCount = 2000;

// Adds a line and, when the pane then holds more than 8000 lines, purges the oldest 2000
// (with the two purge lines in the log file only).
void AddLogPaneLine(ILogPane& pane, const std::string& line);
