/*
 * Runs the lines export with no prompts, for the periodic schedule. It reads the export-lines
 * settings and rejects any that are missing with an error text and -1. It then snapshots the
 * recorded results and calls ExportLines quietly. Failures are logged, and CPeriodicLinesExport
 * runs the export only when its schedule is due.
 */
#include "export/BackgroundExport.h"

#include <utility>

#include "base/Language.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "export/ExportLines.h"
#include "export/Handicap.h"
#include "platform/TextUtil.h"

int ExportLinesInBackground(std::string& error, CExportOutcome* outcome) {
  CChrono minDelta;
  // A Delta that does not parse stops the export before any other setting is read.
  if (!minDelta.ParseTime(ReadTextSetting(kExportLinesSection, "Delta", ""))) {
    error = "Temps entre deux détections invalide";
    return -1;
  }
  CExportLinesRequest request;
  request.minDelta = minDelta;
  request.exportFolder =
      std::string(TrimBlanks(ReadTextSetting(kExportLinesSection, "ExportPath", "")));
  // Blanks are trimmed first, so a folder made only of spaces counts as empty.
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
  // The server list is required only when FTP export is on.
  if (request.ftp && ReadTextSetting(kExportLinesSection, "FtpServersList", "").empty()) {
    error = Tr("No FTP settings defined!", "Paramètres FTP non définis !");
    return -1;
  }
  CWorkList snapshot;
  TakeResultSnapshot(snapshot, "");
  // ExportLines is given a pointer to this local snapshot, which stays alive until the call
  // returns.
  request.snapshot = &snapshot;
  request.quiet = true;
  CExportOutcome done = ExportLines(request, nullptr);
  // outcome may be null, in which case the result of ExportLines is dropped.
  if (outcome != nullptr) *outcome = std::move(done);
  // 0 means the settings were accepted. It does not report how ExportLines itself went.
  return 0;
}

CBackgroundExportResult RunBackgroundLinesExport() {
  CBackgroundExportResult result;
  result.result = ExportLinesInBackground(result.error, &result.outcome);
  if (result.result != 0) {
    // The operator would otherwise never learn that the periodic files stopped coming.
    LogFormat("Export", 0,
              Tr("## Background export not done: %s", "## Export en tâche de fond non fait : %s"),
              result.error.c_str());
  }
  return result;
}

void CPeriodicLinesExport::Run() {
  CChrono now;
  // This overload uses the current time. Run(now) lets a caller pass the time to test the
  // schedule.
  now.SetNow();
  Run(now);
}

void CPeriodicLinesExport::Run(const CChrono& now) {
  if (m_schedule.Due(now)) RunBackgroundLinesExport();
}
