#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/LogPane.h"

// The log pane's lines without drawing: what the window shows and what tests inspect.
// It guards its own lines, because an addition goes on even when the "LogWin" wait timed out.
class CLogPaneModel : public ILogPane {
 public:
  void AppendLine(const std::string& line) override;
  std::size_t LineCount() const override;
  void RemoveFirstLines(std::size_t count) override;
  void Clear() override;

  std::vector<std::string> Lines() const;
  // First line shown; it follows each addition.
  std::size_t TopLine() const;

 private:
  mutable std::mutex m_mutex;
  std::deque<std::string> m_lines;
  std::size_t m_topLine = 0;
};
