/*
 * Carries out the pane's remove and restore command. The selected lines become their shared
 * records, and the selection is classified as all valid, all removed or mixed. That kind decides
 * which menu entries are greyed. The chosen action, after a yes/no question, sets each record's
 * valid flag and asks for a counter refresh. RemoveOrRestoreSelected chains these steps, and the
 * window supplies the menu through its callback.
 */
#include "detections/RemoveRestore.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordingEvents.h"

namespace {

// The menu is rebuilt from the kind, so a greyed entry or cancel is refused even if the window
// returns it.
bool IsEnabled(ERemoveRestoreChoice choice, ESelectionKind kind) {
  const CRemoveRestoreMenu menu = RemoveRestoreMenu(kind);
  if (choice == ERemoveRestoreChoice::kRemove) return menu.remove.enabled;
  if (choice == ERemoveRestoreChoice::kRestore) return menu.restore.enabled;
  return false;
}

}  // namespace

std::optional<CDetectionSelection> CollectSelection(const CDetectionsPaneModel& pane,
                                                    const std::vector<std::size_t>& selectedLines) {
  if (selectedLines.empty()) return std::nullopt;
  CDetectionSelection selection;
  selection.records.reserve(selectedLines.size());
  for (const std::size_t line : selectedLines) {
    const std::optional<CDetectionItem> item = pane.ItemAt(line);
    // One line that is missing or has no record drops the whole selection, so the command never
    // acts on part of it.
    if (!item || !item->record) return std::nullopt;
    selection.records.push_back(item->record);
  }
  selection.kind = ClassifySelection(selection.records);
  return selection;
}

ESelectionKind ClassifySelection(const std::vector<CZidResultPtr>& records) {
  bool anyValid = false;
  bool anyRemoved = false;
  for (const CZidResultPtr& record : records) {
    // Only 0 counts as removed here; any other value counts as valid, while IsValid requires
    // exactly 1.
    if (record->valid.load() == 0) {
      anyRemoved = true;
    } else {
      anyValid = true;
    }
  }
  if (anyValid && anyRemoved) return ESelectionKind::kMixed;
  // An empty list sets neither flag and so gives kAllValid.
  return anyRemoved ? ESelectionKind::kAllRemoved : ESelectionKind::kAllValid;
}

// A mixed selection enables both remove and restore. Cancel is always enabled.
CRemoveRestoreMenu RemoveRestoreMenu(ESelectionKind kind) {
  return {
      {Tr("Remove selected detections", "Supprimer les détections sélectionnées"),
       kind != ESelectionKind::kAllRemoved},
      {Tr("Restore selected detections", "Restaurer les détections sélectionnées"),
       kind != ESelectionKind::kAllValid},
      {Tr("Cancel", "Annuler"), true},
  };
}

std::string RemoveRestoreQuestion(ERemoveRestoreChoice choice,
                                  const std::vector<CZidResultPtr>& records) {
  const bool remove = choice == ERemoveRestoreChoice::kRemove;
  // A single record is named by its time text and bib. Several records are named only by their
  // count.
  if (records.size() == 1) {
    const CZidResult& record = *records.front();
    return remove ? FormatText(Tr("Remove detection %s of runner %s ?",
                                  "Supprimer la détection %s du dossard %s ?"),
                               record.timeText.c_str(), record.bib.c_str())
                  : FormatText(Tr("Restore detection %s of runner %s ?",
                                  "Restaurer la détection %s du dossard %s ?"),
                               record.timeText.c_str(), record.bib.c_str());
  }
  const int count = static_cast<int>(records.size());
  return remove
             ? FormatText(Tr("Remove those %d detections?", "Supprimer ces %d détections?"), count)
             : FormatText(Tr("Restore those %d detections?", "Restaurer ces %d détections ?"),
                          count);
}

bool ApplyRemoveRestore(ERemoveRestoreChoice choice, const CDetectionSelection& selection,
                        IOperatorPrompts& prompts, IRecordingEvents& events) {
  // An empty selection or a disabled choice returns before any question is asked.
  if (selection.records.empty() || !IsEnabled(choice, selection.kind)) return false;
  if (!prompts.AskYesNo(RemoveRestoreQuestion(choice, selection.records), EPromptIcon::kQuestion,
                        false)) {
    return false;
  }
  // Removal stores 0 and restoration stores 1. The store is atomic because exports may read valid
  // at the same moment.
  const int32_t valid = choice == ERemoveRestoreChoice::kRemove ? 0 : 1;
  // Records change only after a yes, and then every selected one changes.
  for (const CZidResultPtr& record : selection.records) record->valid.store(valid);
  events.RequestCounterRefresh();
  return true;
}

bool RemoveOrRestoreSelected(const CDetectionsPaneModel& pane,
                             const std::vector<std::size_t>& selectedLines,
                             const CRemoveRestoreMenuChooser& chooseFromMenu,
                             IOperatorPrompts& prompts, IRecordingEvents& events) {
  const std::optional<CDetectionSelection> selection = CollectSelection(pane, selectedLines);
  if (!selection) return false;
  const ERemoveRestoreChoice choice = chooseFromMenu(RemoveRestoreMenu(selection->kind));
  return ApplyRemoveRestore(choice, *selection, prompts, events);
}
