/*
 * Carries out a CImportRequest. Each detection, shifted by the chosen multiple of 24 hours, is
 * either added to the recording with AddResult or written as a numbered journal line appended to
 * the output file. Log lines record what is done, and the progress window is updated every 100
 * detections; its stop button can end the loop early. Once the loop ends, finished or stopped, the
 * request's detections are cleared.
 */
#include "import/ImportBoxDetections.h"

#include <cstdio>
#include <memory>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "detections/JournalLine.h"
#include "detections/RecordedList.h"
#include "platform/FilePtr.h"

bool ImportBoxDetections(CImportRequest& request, IImportProgressWindow& progress,
                         IOperatorPrompts& prompts) {
  const bool save = request.action == kImportSave;
  for (const std::string& line : request.infoLines) LogFormat("Import", 0, "+++ %s", line.c_str());
  const int count = static_cast<int>(request.detections.size());
  LogFormat("Import", 0,
            save ? Tr("+++ %d detections to save for box %s",
                      "+++ %d détections à sauver pour Id. Boîtier %s")
                 : Tr("+++ %d detections to import for box %s",
                      "+++ %d détections à importer pour Id. Boîtier %s"),
            count, request.boxId.c_str());
  // Example: timeCorrection 2 gives 48 hours, which is added below as 172800 seconds.
  const int hours = request.timeCorrection * 24;
  if (hours != 0) {
    LogFormat("Import", 0,
              Tr("+++ %d hours added to detections", "+++ Ajout de %d heures aux détections"),
              hours);
  }
  progress.Open(save ? Tr("Saving TimingSense detections", "Sauvegarde des détections TimingSense")
                     : Tr("Importing TimingSense detections", "Import des détections TimingSense"));

  CFilePtr output;
  if (save) {
    // The file is opened for appending, so an existing file keeps its lines unless it was removed
    // beforehand.
    output.reset(std::fopen(request.outputPath.c_str(), "ab"));
    if (!output) {
      const std::string text = FormatText(
          Tr("Error creating file %s", "Erreur création fichier %s"), request.outputPath.c_str());
      LogFormat("Import", 0, "%s", text.c_str());
      prompts.ShowMessage(text, EPromptIcon::kStop);
      progress.Close();
      return false;
    }
  }

  const CChrono added(hours * 3600, 0);
  bool written = true;
  int done = 0;
  for (CDetection& detection : request.detections) {
    // Only the time of day is shifted; the moment passed to AddResult stays unshifted.
    const CChrono timeOfDay = hours != 0 ? detection.timeOfDay + added : detection.timeOfDay;
    ++done;
    if (save) {
      CZidResult record;
      record.detectorId = JournalField(request.boxId);
      record.bib = JournalField(detection.bib);
      record.timeText = timeOfDay.Format();
      record.absoluteClock = request.absClock != 0 ? 1 : 0;
      // done starts at 1, so journal lines are numbered from 1 in list order.
      const std::string line = JournalLine(done, record);
      // The write happens before written is tested, so later lines are still written after a
      // failed one, and a single failure makes the whole save fail.
      written = std::fwrite(line.data(), 1, line.size(), output.get()) == line.size() && written;
    } else {
      AddResult(JournalField(request.boxId), JournalField(detection.bib), detection.moment,
                timeOfDay, request.absClock, false);
    }
    if (done % 100 == 0) {
      progress.SetCount(done, count);
      progress.SetText(save ? FormatText(Tr("%d detection%s saved", "%d détection%s sauvée%s"),
                                         done, PluralEnding(done), PluralEnding(done))
                            : FormatText(Tr("%d detection%s added", "%d détection%s ajoutée%s"),
                                         done, PluralEnding(done), PluralEnding(done)));
      // Stop is checked only every 100 detections. Detections not yet reached are dropped along
      // with the rest when the list is cleared.
      if (progress.StopPressed()) break;
    }
  }
  request.detections.clear();
  progress.SetCount(done, count);

  if (save) {
    // release hands the handle over so that CFilePtr does not close it a second time. A failing
    // fclose, which can report buffered data that was not written, also fails the save.
    written = std::fclose(output.release()) == 0 && written;
    if (!written) {
      // A full disk must not pass for a saved file.
      const std::string text =
          FormatText(Tr("Error writing file %s", "Erreur d'écriture du fichier %s"),
                     request.outputPath.c_str());
      LogFormat("Import", 0, "%s", text.c_str());
      prompts.ShowMessage(text, EPromptIcon::kStop);
      progress.Close();
      return false;
    }
    LogFormat("Import", 0, Tr("+++ File saved%s", "+++ Sauvegarde terminée dans %s"),
              IsFrenchLanguage() ? request.outputPath.c_str() : "");
  } else {
    LogFormat("Import", 0, "%s", Tr("+++ Import done", "+++ Import terminé"));
  }
  progress.Close();
  return true;
}
