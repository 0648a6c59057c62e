#include "base/Log.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "base/Language.h"
#include "base/LogPane.h"
#include "base/LogPaneModel.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "platform/ResourceMutex.h"
#include "platform/TextUtil.h"

namespace {

constexpr std::size_t kMaxMessage = 1023;  // the program's 1024-byte message buffers

std::atomic<int> g_level{50};

struct LoggerState {
  std::mutex fileMutex;  // apart from the pane's: a pane purge writes to the file
  std::string file;
  std::mutex mutex;  // the pane, the window flag and the count of additions under way
  std::condition_variable idle;
  CLogPaneModel* pane = nullptr;
  int panesInUse = 0;
  bool windowExists = false;
  std::atomic<bool> stdoutEcho{false};
};

LoggerState& State() {
  static LoggerState state;
  return state;
}

__attribute__((format(printf, 1, 0))) std::string FormatMessage(const char* format, va_list args) {
  char buffer[kMaxMessage + 1];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return {};
  std::string text(buffer);
  if (static_cast<std::size_t>(n) > kMaxMessage) DropIncompleteUtf8Tail(text);
  return text;
}

// Opens, appends one line and closes, so the file can be read, copied or deleted meanwhile.
void AppendToLogFile(const std::string& text) {
  const std::string path = LogFile();
  if (path.empty()) return;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;  // a log file that cannot be opened fails silently
  if (text == "\n") {
    std::fputs("\r\n", f);
  } else {
    std::fprintf(f, "%s : %s\r\n", LogTimeStamp().c_str(), text.c_str());
  }
  std::fclose(f);
}

}  // namespace

void SetLogFile(const std::string& path) {
  std::lock_guard lock(State().fileMutex);
  State().file = path;
}

std::string LogFile() {
  std::lock_guard lock(State().fileMutex);
  return State().file;
}

int CurrentLogLevel() {
  return g_level.load(std::memory_order_relaxed);
}

void SetCurrentLogLevel(int level) {
  g_level.store(level, std::memory_order_relaxed);
}

void AttachLogWindow(CLogPaneModel* pane) {
  std::lock_guard lock(State().mutex);
  State().pane = pane;
  State().windowExists = true;
}

void DetachLogWindow() {
  std::unique_lock lock(State().mutex);
  State().pane = nullptr;
  State().windowExists = false;
  // An addition under way finishes on the model it took; only then may the model go.
  State().idle.wait(lock, [] { return State().panesInUse == 0; });
}

void SetLogStdoutEcho(bool on) {
  State().stdoutEcho = on;
}

bool LogWindowExists() {
  std::lock_guard lock(State().mutex);
  return State().windowExists;
}

std::string LogTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%d %B %Y - %H:%M:%S", &local);
  return std::string(buffer, n);
}

std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    const char* piece = c == '\r' ? "<CR>" : c == '\n' ? "<LF>" : nullptr;
    const std::size_t length = piece ? 4 : 1;
    if (out.size() + length > kMaxMessage) {  // never half an escape or half a character
      DropIncompleteUtf8Tail(out);
      break;
    }
    if (piece) {
      out.append(piece);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void LogMessage(int level, const std::string& text) {
  if (level > CurrentLogLevel()) return;
  const std::string escaped = EscapeLineBreaks(text);
  // The addition goes on after a timed-out wait: a stuck pane never silences the log.
  CResourceLock paneLock(CResourceMutex::Named("LogWin"));
  CLogPaneModel* pane = nullptr;
  {
    std::lock_guard lock(State().mutex);
    pane = State().pane;
    if (pane) ++State().panesInUse;
  }
  // The logger's own lock is released: adding to the model (which posts its change notice)
  // and writing the file call out of the logger.
  const std::string shown = LogTimeStamp() + " " + escaped;
  if (pane) AddLogPaneLine(*pane, shown);
  if (State().stdoutEcho) {
    std::fprintf(stdout, "%s\n", shown.c_str());
    std::fflush(stdout);
  }
  AppendToLogFile(escaped);
  if (pane) {
    std::lock_guard lock(State().mutex);
    if (--State().panesInUse == 0) State().idle.notify_all();
  }
}

void LogFormat(const char* /*category*/, int level, const char* format, ...) {
  if (!LogWindowExists() || level > CurrentLogLevel()) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatMessage(format, args);
  va_end(args);
  LogMessage(level, text);
}

void LogToFile(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatMessage(format, args);
  va_end(args);
  AppendToLogFile(text);
}

std::vector<std::string> LogLevelChoices() {
  return {"  0    [Minimum]", Tr(" 25   [Low]", " 25   [Faible]"),
          Tr(" 50   [Medium]", " 50   [Moyen]"), Tr(" 75   [High]", " 75   [Fort]"),
          "100  [Maximum]"};
}

int LogLevelChoiceIndex(int level) {
  for (std::size_t i = 0; i < std::size(kLogLevels); ++i) {
    if (kLogLevels[i] == level) return static_cast<int>(i);
  }
  return -1;
}

bool SetLogLevel(const std::string& selectedItemText) {
  const char* text = selectedItemText.c_str();
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  const int level = static_cast<int>(parsed);
  LogMessage(0, "+ Log level set to " + std::to_string(level));
  SetCurrentLogLevel(level);
  AppSettings().LogWinLevel = level;
  WriteIntSetting(kSettingsSection, "LogWinLevel", level);
  return true;
}
