#include "base/LogPane.h"

#include "base/Log.h"

void AddLogPaneLine(ILogPane& pane, const std::string& line) {
  pane.AppendLine(line);
  if (pane.LineCount() > kLogPanePurgeAbove) {
    LogToFile("Purge Log Window content...");
    pane.RemoveFirstLines(kLogPanePurgeCount);
    LogToFile("Purge Log Window done");
  }
}
