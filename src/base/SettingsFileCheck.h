#pragma once

#include <ctime>
#include <string>

#include "platform/IniFile.h"

// The start-up look at the settings file. A file that is not a settings file or cannot be read
// is never rewritten: it is renamed aside (its bytes kept for whoever wants them), so the
// program starts on its defaults and writes a new file. A file too large to be one is left
// where it is, unread and unwritten. Each case gives the operator a notice.
struct CSettingsFileCheck {
  EIniState state = EIniState::kMissing;
  std::string path;
  std::string reason;     // the system's reason when the file cannot be read
  std::string asidePath;  // where the file went; empty when it stayed
  std::string moveError;  // why it could not be renamed

  // True when the operator must be told.
  bool NeedsNotice() const;
};

CSettingsFileCheck CheckSettingsFile(const std::string& path);

// The name a bad settings file is given: path + ".unreadable-YYYYMMDD-HHMMSS" in local time,
// then "-2", "-3"... from the second attempt on, when that name is taken.
std::string SettingsAsidePath(const std::string& path, std::time_t when, int attempt);

// The level-0 log line of the notice (one line).
std::string SettingsNoticeLogLine(const CSettingsFileCheck& check);
// The message box text of the notice.
std::string SettingsNoticeMessage(const CSettingsFileCheck& check);
