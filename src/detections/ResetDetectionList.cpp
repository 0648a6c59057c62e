/*
 * Carries out the clear-list command. After a stop-icon confirmation it drops every record and
 * clears the pane and box caches. It then requests a counter refresh, logs the count, plays the
 * alert and reopens the journal under a new path.
 */
#include "detections/ResetDetectionList.h"

#include "base/Language.h"
#include "base/Log.h"
#include "base/Sounds.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"

namespace {

constexpr const char* kLogCategory = "Detections";

bool OperatorConfirms(IOperatorPrompts& prompts) {
  const char* question =
      Tr("Do you really want to clear the list of all recorded detections ?\n\nCAUTION !!!  ALL "
         "RECORDED TIMES WILL BE LOST !!!",
         "Souhaitez vous vraiment vider la liste toutes les détections enregistrées ?\n\n"
         "ATTENTION !!!  TOUS LES TEMPS  ENREGISTRES SERONT PERDUS !!!");
  return prompts.AskYesNo(question, EPromptIcon::kStop, true);
}

}  // namespace

bool ResetDetectionList(IOperatorPrompts& prompts, IRecordingEvents& events) {
  // The && short-circuits, so with no valid detection the question is never asked. A list holding
  // only removed records is left as it is.
  const bool reset = ValidResultCount() > 0 && OperatorConfirms(prompts);
  if (reset) {
    // The count is taken again after the question, because detections may arrive while the dialog
    // is open.
    const int count = ValidResultCount();
    ClearResults();
    events.ClearDetectionsPane();
    events.ClearBoxCaches();
    events.RequestCounterRefresh();
    LogFormat(kLogCategory, 0,
              Tr("+ Detection list reset done. (%d detection%s)",
                 "+ Remise à zéro de la liste des détections effectuée. (%d détection%s)"),
              count, count > 1 ? "s" : "");
    events.PlaySound(kSoundAlert);
    // Closing and opening in one step: a detection arriving meanwhile still gets its line.
    const std::string path = MakeJournalPath();
    ReopenJournal(path);
    LogFormat(kLogCategory, 0, "\n");
    LogFormat(kLogCategory, 0,
              Tr("+++ Incoming detections saved in %s", "+++ Détections sauvegardées sous %s"),
              path.c_str());
  }
  // The spoken name is forgotten whether or not the list was reset.
  events.ForgetSpokenName();
  return reset;
}
