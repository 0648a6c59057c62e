#pragma once

#include <string>
#include <vector>

class CLogPaneModel;

// Logging: every message has a level (0 always shown ... 100 protocol traces); a message
// of level L goes to the log pane and the log file when L <= the current level.

inline constexpr int kLogLevels[] = {0, 25, 50, 75, 100};

// The log file; start-up sets it from the log folder.
void SetLogFile(const std::string& path);
std::string LogFile();

int CurrentLogLevel();
void SetCurrentLogLevel(int level);  // start-up load; SetLogLevel is the operator's path

// The main window (or the headless controller) exists from AttachLogWindow on; before it,
// LogFormat drops its messages. The pane model may be null (no pane to show lines in). Lines
// reach the model from any thread; the window reads it on the main thread (LogPaneModel.h).
// DetachLogWindow returns once no line is being added to the model, which may then go.
void AttachLogWindow(CLogPaneModel* pane);
void DetachLogWindow();
bool LogWindowExists();
// Without a window (headless, lumetra import): every line shown also goes to standard output,
// in the order of the log file.
void SetLogStdoutEcho(bool on);

// Main-window operation: escapes line breaks and writes to the pane and the file.
void LogMessage(int level, const std::string& text);
// Formats (cut to 1023 bytes) and calls LogMessage when the main window exists.
void LogFormat(const char* category, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Formats and appends to the log file without level test and without the pane.
void LogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Handler of the level list: takes the selected item's leading number.
bool SetLogLevel(const std::string& selectedItemText);
// The level list's texts, in order of kLogLevels, in the current language.
std::vector<std::string> LogLevelChoices();
// Index in LogLevelChoices of the item whose number is the level, or -1.
int LogLevelChoiceIndex(int level);

// "%d %B %Y - %H:%M:%S" of the current local time.
std::string LogTimeStamp();
// Replaces each carriage return by "<CR>" and each line feed by "<LF>", cut to 1023 bytes.
std::string EscapeLineBreaks(const std::string& text);
