/*
 * Adds a line to the pane's model and records in the log file any purge it caused.
 */
#include "base/LogPane.h"

#include "base/Log.h"
#include "base/LogPaneModel.h"

void AddLogPaneLine(CLogPaneModel& pane, const std::string& line) {
  if (pane.Append(line)) {
    LogToFile("Purge Log Window content...");
    LogToFile("Purge Log Window done");
  }
}
