#pragma once

#include "core/Chrono.h"

// When the background lines export is due. The first check that finds the export on only arms
// the schedule; afterwards the export is due once the period ("ExportPeriodMinutes", below 1
// taken as 2) has strictly passed since the last one, and the schedule then counts from the
// check, whatever the export's outcome. Reads two settings per check.
class CExportSchedule {
 public:
  // now: the current time as seconds since 1970 and milliseconds.
  bool Due(const CChrono& now);
  const CChrono& LastExport() const { return m_lastBackgroundExport; }

 private:
  CChrono m_lastBackgroundExport;
};
