/*
 * Decides at each call whether the background lines export is due, keeping the last export time as
 * its only state.
 */
#include "export/ExportSchedule.h"

#include "base/FormatText.h"
#include "base/Settings.h"
#include "export/Handicap.h"

bool CExportSchedule::Due(const CChrono& now) {
  if (ReadIntSetting(kBackgroundExportSection, "BExport", 0) == 0) return false;
  if (!m_lastBackgroundExport.IsSet()) {
    m_lastBackgroundExport = now;
    return false;
  }
  int minutes = ReadIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 2);
  if (minutes < 1) minutes = 2;
  CChrono period;
  // A minute count that does not parse falls back to CChrono(120, 0).
  if (!period.ParseTime(FormatText("0:%d:0.00", minutes))) period = CChrono(120, 0);
  if (!(now > m_lastBackgroundExport + period)) return false;
  m_lastBackgroundExport = now;
  return true;
}
