#include "app/Startup.h"

#include <clocale>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "core/RaceDays.h"
#include "detections/Journal.h"
#include "platform/SingleInstance.h"

bool RunStartup(IOperatorPrompts& prompts, CSingleInstance& instance, bool ctrlHeld,
                std::string& journalPath) {
  std::setlocale(LC_TIME, "");  // month names of the log's time stamps
  SetSettingsFile(SettingsFilePath());
  SetLogFile(LogFilePath());
  journalPath = MakeJournalPath();
  ReadStartupSettings();
  SetReferenceDates();
  ReadBeepSettings();
  if (!instance.Acquire()) {
    prompts.ShowMessage(Tr("Sorry...\nLumetra is already started and cannot be started twice...",
                           "Désolé...\nLumetra est déjà lancé et ne peut être lancé plusieurs "
                           "fois..."),
                        EPromptIcon::kExclamation);
    if (!ctrlHeld) return false;
  }
  WriteSoftwareLocation();
  return true;
}
