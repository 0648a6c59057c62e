#pragma once

#include <string>

#include <functional>

class IOperatorPrompts;
class IKeyboardState;
class CSingleInstance;

// The start-up sequence before the main window: time locale, settings and log files, the
// journal path of this run, the single-instance check (before any file is touched, so a refused
// start changes nothing), the look at the settings file, the start-up settings, the race-day
// dates and the program folder in the settings. False when the program must end (another
// instance runs on the same data folder and the Ctrl key is not held when the operator closes
// the message). onSecondInstance runs before that message (the window sends the running
// instance its pop-front line).
bool RunStartup(IOperatorPrompts& prompts, CSingleInstance& instance,
                const IKeyboardState& keyboard, std::string& journalPath,
                const std::function<void()>& onSecondInstance = {});

// What start-up found that the operator must hear of (a settings file renamed aside or left
// unread): RunStartup writes it to the log file at level 0 at once, so it is there even if the
// program ends before its window, and keeps the message, which this call shows (exclamation
// icon) once the window, or the headless controller, is there to show it. Main thread only;
// later calls find nothing left.
void ShowStartupNotices(IOperatorPrompts& prompts);
