#pragma once

#include <string>

#include "core/Chrono.h"
#include "export/ExportDelivery.h"
#include "export/ExportSchedule.h"

// The background lines export, from the settings alone: 0 when an export ran, -1 with the
// reason in error when a setting made it impossible. The files it wrote (or the archive) and
// those it could not write go to outcome when given.
int ExportLinesInBackground(std::string& error, CExportOutcome* outcome = nullptr);

// What one background export ended with.
struct CBackgroundExportResult {
  int result = 0;     // as ExportLinesInBackground
  std::string error;  // the reason when result is -1
  CExportOutcome outcome;
};

// ExportLinesInBackground with its failure logged ("## Background export not done: %s"), so
// that the operator learns why the periodic files stopped coming.
CBackgroundExportResult RunBackgroundLinesExport();

// The period check and the export on the caller's thread, once a second.
// CBackgroundExportRunner (BackgroundExportRunner.h) does the export on a thread of its own.
class CPeriodicLinesExport {
 public:
  // Arms the schedule on the first tick that finds the export on; afterwards exports once the
  // period has passed and advances the schedule whatever the outcome.
  void Run();
  // Test seam: the same with the current time given (seconds since 1970 and milliseconds).
  void Run(const CChrono& now);

  const CChrono& LastExport() const { return m_schedule.LastExport(); }

 private:
  CExportSchedule m_schedule;
};
