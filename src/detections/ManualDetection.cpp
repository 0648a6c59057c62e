/*
 * Guards and performs the insert command. ManualInsertionAllowed runs before the dialog, and
 * RecordManualDetection runs after its OK. The dialog's moment becomes a time of day, its day
 * correction is added as hours, and the passing goes down the same live path as a box detection
 * before it is logged.
 */
#include "detections/ManualDetection.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"
#include "chiptable/ChipTable.h"
#include "detections/InsertTimeDialog.h"
#include "detections/LiveDetection.h"

bool ManualInsertionAllowed(IOperatorPrompts& prompts) {
  // Either the send-numbers setting or a loaded chip table is enough. The message is shown only
  // when both are missing.
  if (AppSettings().GTSenseSendNumbers || GetChipTableCount() != 0) return true;
  prompts.ShowMessage(
      Tr("No chip translation table has been loaded.\nYou cannot insert times manually...",
         "Aucune table de correspondance n'a été chargée.\nVous ne pouvez pas insérer de temps "
         "manuellement..."),
      EPromptIcon::kExclamation);
  return false;
}

CZidResultPtr RecordManualDetection(const CInsertTimeDialogModel& dialog, IRecordingEvents* events,
                                    CDetectionsPaneModel* pane) {
  const CChrono moment = dialog.Moment();
  CChrono timeOfDay = moment;
  timeOfDay.ToTimeOfDay();
  if (dialog.Correction() > 0) {
    CChrono days;
    // The correction is turned into hours. A correction of 2 parses "48:0:0.0", so a time of day
    // of 10:30 becomes 58:30.
    days.ParseTime(FormatText("%d:0:0.0", dialog.Correction() * 24));
    timeOfDay = timeOfDay + days;
  }
  const bool numbers = AppSettings().GTSenseSendNumbers != 0;
  CZidResultPtr record =
      RecordLiveDetection(dialog.Chip(), dialog.DetectorId(), moment, timeOfDay, events, pane, [&] {
        // With numbers sent, the pane text carries only the chip. Otherwise it carries both the
        // chip and the dialog's bib.
        if (numbers) return FormatText("%s\t# %s", "Man.", dialog.Chip().c_str());
        return FormatText("%s\t%s\t# %d", "Man.", dialog.Chip().c_str(), dialog.Bib());
      });
  LogFormat("Internal", 0,
            Tr("+++ Added manual detecttion for box %s at %s for runner %d",
               "+++ Ajout manuel d'une détection Id. Boîtier %s à %s pour le coureur %d"),
            dialog.DetectorId().c_str(), timeOfDay.Format().c_str(), dialog.Bib());
  return record;
}
