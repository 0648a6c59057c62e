#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detections/ZidResult.h"

class CDetectionsPaneModel;
class IOperatorPrompts;
class IRecordingEvents;

// The operator's removal and restoration of detections from the detections pane's context
// menu. Removal deletes nothing: the record stays, marked, and no longer counts.

enum class ESelectionKind { kAllValid, kAllRemoved, kMixed };

struct CDetectionSelection {
  std::vector<CZidResultPtr> records;  // never empty, never null
  ESelectionKind kind = ESelectionKind::kAllValid;
};

// The records of the selected lines. None when nothing is selected, or when a selected line
// no longer exists or shows no recorded detection: the command then ends.
std::optional<CDetectionSelection> CollectSelection(const CDetectionsPaneModel& pane,
                                                    const std::vector<std::size_t>& selectedLines);
// records: not empty, no null.
ESelectionKind ClassifySelection(const std::vector<CZidResultPtr>& records);

enum class ERemoveRestoreChoice { kRemove, kRestore, kCancel };

struct CMenuEntry {
  std::string text;
  bool enabled = true;
};

// The pop-up menu, in order: remove, restore, a separator, cancel.
struct CRemoveRestoreMenu {
  CMenuEntry remove;
  CMenuEntry restore;
  CMenuEntry cancel;
};

// The menu opens this many pixels to the right of the click.
inline constexpr int kRemoveRestoreMenuOffsetX = 5;

// Remove is greyed when all are removed, restore when all are valid.
CRemoveRestoreMenu RemoveRestoreMenu(ESelectionKind kind);

// The yes/no question for removing or restoring the records (one, or several by count).
std::string RemoveRestoreQuestion(ERemoveRestoreChoice choice,
                                  const std::vector<CZidResultPtr>& records);

// Asks the question and, on yes, removes or restores every selected record and asks for the
// counter to be refreshed. A cancel, or a greyed entry, asks nothing. True when the records
// changed (the pane is to be repainted).
bool ApplyRemoveRestore(ERemoveRestoreChoice choice, const CDetectionSelection& selection,
                        IOperatorPrompts& prompts, IRecordingEvents& events);

// The window shows the menu and returns the operator's choice.
using CRemoveRestoreMenuChooser = std::function<ERemoveRestoreChoice(const CRemoveRestoreMenu&)>;

// The whole command on a right click: collect, classify, menu, question, change.
bool RemoveOrRestoreSelected(const CDetectionsPaneModel& pane,
                             const std::vector<std::size_t>& selectedLines,
                             const CRemoveRestoreMenuChooser& chooseFromMenu,
                             IOperatorPrompts& prompts, IRecordingEvents& events);
