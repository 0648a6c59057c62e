#pragma once

#include <string>

class IOperatorPrompts;
class CSingleInstance;

// The start-up sequence before the main window: time locale, settings and log files, the
// journal path of this run, the start-up settings, the race-day dates, the single-instance
// check and the program folder in the settings. False when the program must end (another
// instance runs and the Ctrl key is not held).
bool RunStartup(IOperatorPrompts& prompts, CSingleInstance& instance, bool ctrlHeld,
                std::string& journalPath);
