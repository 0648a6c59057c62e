#pragma once

#include <string>

class CLogPaneModel;

// Adds a line to the log pane's model and, when that purged the oldest 2000 lines, writes the
// two purge lines to the log file (not to the pane). Any thread.
void AddLogPaneLine(CLogPaneModel& pane, const std::string& line);
