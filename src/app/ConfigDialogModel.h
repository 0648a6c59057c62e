#pragma once

#include <string>

#include "app/IntegerField.h"
#include "boxes/BoxAddressCheck.h"

class CIpicoBox;
class IOperatorPrompts;

// The box reconnection list, in its order: text (English only) and "GBoxReconnectSeconds".
struct CReconnectChoice {
  const char* text;
  int seconds;
};
inline constexpr CReconnectChoice kBoxReconnectChoices[] = {
    {"Just issue a sound alert", 0},
    {"Try to reconnect for 30 seconds", 30},
    {"Try to reconnect for 1 minute", 60},
    {"Try to reconnect for 1 minute 30s", 90},
    {"Try to reconnect for 2 minutes", 120}};
inline constexpr int kBoxReconnectChoiceCount = 5;
// Selected when the setting is none of the list's values.
inline constexpr int kDefaultReconnectChoice = 1;

inline constexpr CIntegerRange kDirectPortRange{1024, 99999};
inline constexpr CIntegerRange kReconnectSecondsRange{10, 180};
inline constexpr int kFactoryDirectPort = 8283;
inline constexpr int kFactoryReconnectSeconds = 15;

// The configuration dialog stays on top of other windows for this long after it opens, unless
// the operator starts editing (then it stays on top while open).
inline constexpr int kConfigTopmostMs = 7500;

inline constexpr const char* kExportFileFilter = "Detection file (*.zid)";

// The configuration dialog ("Lumetra Configuration") without its widgets: its fields, the box
// address check, the topmost rule, the export file chooser's answers, the reload button and
// the checks and stores of OK. The window binds the public fields.
class CConfigDialogModel {
 public:
  explicit CConfigDialogModel(IOperatorPrompts& prompts) : m_prompts(prompts) {}

  // Opening: the fields from the process-wide values, the dialog-local copy of the first box.
  // A value the dialog cannot offer (a hand-edited file) shows a safe one instead: the factory
  // port and reconnection delay, the second reconnection entry, no days added.
  void Open(const CIpicoBox& box);

  // --- Fields ---
  std::string boxHostText;
  std::string boxPortText;
  std::string exportFile;
  std::string directHost;
  std::string directPortText;
  std::string reconnectSecondsText;
  bool type2Only = true;
  int reconnectChoice = kDefaultReconnectChoice;
  int daysToAdd = 0;
  bool ignoreUnknownTags = false;
  bool beepDetections = true;
  bool beepWhenQuit = true;

  // The box edits are disabled while the first box's link is active (connected or
  // connecting): its thread uses the link.
  bool BoxFieldsEnabled() const { return !m_boxActive; }

  // --- Change handlers ---
  // The box edits changed: the quiet address check updates the local copy when it passes.
  void BoxFieldsChanged();
  // The direct connection edits changed.
  void DirectFieldsChanged();
  // "Advanced\nSettings...": stops the topmost timer; the window runs the advanced dialog.
  void AdvancedOpened() { StopTopmostTimer(); }

  // --- Topmost rule ---
  bool IsTopmost() const { return m_topmost; }
  bool TopmostTimerRunning() const { return m_topmostTimer; }
  // The 7500 ms have passed: no longer on top, unless editing stopped the timer first.
  void TopmostTimerExpired();

  // --- Export file chooser ("...") ---
  static std::string ExportChooserTitle();
  // The proposed path: the current file's name in the folder this chooser last used during the
  // run (the current file as it stands before any choice).
  std::string ExportChooserProposal() const;
  // The chosen path (empty: cancelled). ".zid" is appended unless the name ends with it in any
  // case; the folder is remembered for the run.
  void ExportFileChosen(const std::string& path);

  // "Reload chip table": the report is logged and shown; true when the table loaded.
  bool ReloadChipTable();

  // --- OK ---
  enum class EField { kNone, kDirectPort, kReconnectSeconds, kBoxHost, kBoxPort };
  // Every check first, in order: "Port", "ReconnectSeconds", then the box address check with
  // its message (skipped while the box is active). The first failure is shown and false
  // returned with nothing stored. Then the process-wide values are set; the box and the
  // settings file are the window's part (StoreConfiguration).
  bool Ok();
  EField FailedField() const { return m_failed; }
  // The dialog-local copy of the first box, and whether OK applies it.
  const CBoxAddress& BoxCopy() const { return m_boxCopy; }
  bool AppliesBox() const { return !m_boxActive; }

 private:
  void StopTopmostTimer() { m_topmostTimer = false; }

  IOperatorPrompts& m_prompts;
  CBoxAddress m_boxCopy;
  bool m_boxActive = false;
  bool m_open = false;
  bool m_topmost = false;
  bool m_topmostTimer = false;
  EField m_failed = EField::kNone;
};

// After the configuration dialog's OK: the box takes the dialog's address with the link kind it
// asks for, then the settings file gets, in one rewrite, the dialog's keys and the box
// configuration; the race-day dates are set again from "GDaysToAdd" on the way.
void StoreConfiguration(CIpicoBox& box, const CConfigDialogModel& dialog);

// The folder the export file chooser used last in this run ("" before any choice).
std::string ExportChooserFolder();
void SetExportChooserFolder(const std::string& folder);
