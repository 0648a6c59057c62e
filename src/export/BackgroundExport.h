#pragma once

#include <string>

#include "core/Chrono.h"

// The background lines export, from the settings alone: 0 when an export ran, -1 with the
// reason in error when a setting made it impossible.
int ExportLinesInBackground(std::string& error);

// The period check of the background export, called once a second by the main window.
class CPeriodicLinesExport {
 public:
  // Arms the schedule on the first tick that finds the export on; afterwards exports once the
  // period has passed and advances the schedule whatever the outcome.
  void Run();
  // Test seam: the same with the current time given (seconds since 1970 and milliseconds).
  void Run(const CChrono& now);

  const CChrono& LastExport() const { return m_lastBackgroundExport; }

 private:
  CChrono m_lastBackgroundExport;
};
