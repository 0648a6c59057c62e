#include "app/Startup.h"

#include "platform/KeyboardState.h"

#include <clocale>
#include <vector>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "base/SettingsFileCheck.h"
#include "core/RaceDays.h"
#include "detections/Journal.h"
#include "platform/PathText.h"
#include "platform/SingleInstance.h"

namespace {

// Messages kept from RunStartup to ShowStartupNotices, on the main thread.
std::vector<std::string>& PendingNotices() {
  static std::vector<std::string> notices;
  return notices;
}

}  // namespace

bool RunStartup(IOperatorPrompts& prompts, CSingleInstance& instance,
                const IKeyboardState& keyboard, std::string& journalPath,
                const std::function<void()>& onSecondInstance) {
  PendingNotices().clear();
  std::setlocale(LC_TIME, "");  // month names of the log's time stamps
  const std::string settingsFile = SettingsFilePath();
  SetSettingsFile(settingsFile);
  SetLogFile(LogFilePath());
  journalPath = MakeJournalPath();
  // The lock is taken before the settings file is looked at or written back: a second start
  // on the same data folder must not rename or rewrite the file the first one is using.
  if (!instance.Acquire(FolderPart(settingsFile))) {
    if (!instance.Error().empty()) {
      LogMessage(0, "## Single-instance lock: " + instance.Error());
    }
    if (onSecondInstance) onSecondInstance();
    prompts.ShowMessage(Tr("Sorry...\nLumetra is already started and cannot be started twice...",
                           "Désolé...\nLumetra est déjà lancé et ne peut être lancé plusieurs "
                           "fois..."),
                        EPromptIcon::kExclamation);
    if (!keyboard.CtrlHeld()) return false;  // read as the operator closes the message
  }
  const CSettingsFileCheck check = CheckSettingsFile(settingsFile);
  if (check.NeedsNotice()) {
    LogMessage(0, SettingsNoticeLogLine(check));  // no pane yet: the log file has it
    PendingNotices().push_back(SettingsNoticeMessage(check));
  }
  // The values read are written back, and the program folder with them, in one rewrite.
  CSettingsBatch back;
  ReadStartupSettings(back);
  SetReferenceDates();
  ReadBeepSettings();
  WriteSoftwareLocation(back);
  back.Commit();  // a failed write is ignored
  return true;
}

void ShowStartupNotices(IOperatorPrompts& prompts) {
  std::vector<std::string> notices;
  notices.swap(PendingNotices());
  for (const std::string& message : notices)
    prompts.ShowMessage(message, EPromptIcon::kExclamation);
}
