#include "export/BackgroundExport.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "export/ExportLines.h"
#include "export/Handicap.h"
#include "platform/TextUtil.h"

int ExportLinesInBackground(std::string& error) {
  CChrono minDelta;
  if (!minDelta.ParseTime(ReadTextSetting(kExportLinesSection, "Delta", ""))) {
    error = "Temps entre deux détections invalide";
    return -1;
  }
  CExportLinesRequest request;
  request.minDelta = minDelta;
  request.exportFolder =
      std::string(TrimBlanks(ReadTextSetting(kExportLinesSection, "ExportPath", "")));
  if (request.exportFolder.empty()) {
    error = Tr("Destination folder mandatory", "Nom de répertoire obligatoire");
    return -1;
  }
  request.genericName =
      std::string(TrimBlanks(ReadTextSetting(kExportLinesSection, "GenericFilename", "export")));
  if (request.genericName.empty()) {
    error = Tr("Destination filename mandatory", "Nom de fichier obligatoire");
    return -1;
  }
  request.ftp = ReadIntSetting(kExportLinesSection, "BFtpExport", 0) != 0;
  request.zip = ReadIntSetting(kExportLinesSection, "BZip", 0) != 0;
  request.exportKind = ReadIntSetting(kExportLinesSection, "DisplayDetectionType", 0);
  if (request.ftp && ReadTextSetting(kExportLinesSection, "FtpServersList", "").empty()) {
    error = Tr("No FTP settings defined!", "Paramètres FTP non définis !");
    return -1;
  }
  CWorkList snapshot;
  TakeResultSnapshot(snapshot, "");
  request.snapshot = &snapshot;
  request.quiet = true;
  ExportLines(request, nullptr);
  return 0;
}

void CPeriodicLinesExport::Run() {
  CChrono now;
  now.SetNow();
  Run(now);
}

void CPeriodicLinesExport::Run(const CChrono& now) {
  if (ReadIntSetting(kBackgroundExportSection, "BExport", 0) == 0) return;
  if (!m_lastBackgroundExport.IsSet()) {
    m_lastBackgroundExport = now;
    return;
  }
  int minutes = ReadIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 2);
  if (minutes < 1) minutes = 2;
  CChrono period;
  if (!period.ParseTime(FormatText("0:%d:0.00", minutes))) period = CChrono(120, 0);
  if (!(now > m_lastBackgroundExport + period)) return;
  std::string error;
  if (ExportLinesInBackground(error) != 0) {
    // The operator would otherwise never learn that the periodic files stopped coming.
    LogFormat("Export", 0,
              Tr("## Background export not done: %s", "## Export en tâche de fond non fait : %s"),
              error.c_str());
  }
  m_lastBackgroundExport = now;
}
