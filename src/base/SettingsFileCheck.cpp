/*
 * Checks the settings file at start-up. A file that is not a settings file, or cannot be read, is
 * renamed aside under a time-stamped name. The resulting CSettingsFileCheck holds the file's state
 * and either the aside path or the rename error. It feeds two notice builders: a one-line English
 * log text and a message box text in the current language.
 */
#include "base/SettingsFileCheck.h"

#include <cerrno>
#include <cstring>

#include "base/Language.h"
#include "platform/FileWrite.h"

namespace {

constexpr int kAsideAttempts = 20;
static_assert(CIniFile::kMaxFileSize == 64u * 1024 * 1024, "the notices say 64 MiB");

std::string ErrorText(int error) {
  char buffer[256];
  // Uses the returned pointer, which the GNU form of strerror_r may point at its own text rather
  // than at buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

// What is wrong with the file, for the log line.
std::string Fault(const CSettingsFileCheck& check) {
  // Every other state is described as unreadable, with the reason CIniFile::State gave.
  if (check.state == EIniState::kNotSettings) return "is not a settings file";
  return "cannot be read (" + check.reason + ")";
}

}  // namespace

bool CSettingsFileCheck::NeedsNotice() const {
  // Other states, kMissing among them, need no notice.
  return state == EIniState::kNotSettings || state == EIniState::kUnreadable ||
         state == EIniState::kTooLarge;
}

std::string SettingsAsidePath(const std::string& path, std::time_t when, int attempt) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string aside = path + ".unreadable-" + stamp;
  // Attempt 1 gives path + ".unreadable-" + stamp with no suffix; attempt 3 appends "-3".
  if (attempt > 1) aside += "-" + std::to_string(attempt);
  return aside;
}

CSettingsFileCheck CheckSettingsFile(const std::string& path) {
  CSettingsFileCheck check;
  check.path = path;
  check.state = CIniFile::State(path, &check.reason);
  // Missing, readable and too-large files stay where they are, untouched.
  if (check.state != EIniState::kNotSettings && check.state != EIniState::kUnreadable) {
    return check;
  }
  // One time is taken for all attempts, so the candidate names differ only by their suffix.
  const std::time_t now = std::time(nullptr);
  for (int attempt = 1; attempt <= kAsideAttempts; ++attempt) {
    const std::string aside = SettingsAsidePath(path, now, attempt);
    if (RenameNoReplace(path, aside)) {
      check.asidePath = aside;
      return check;
    }
    // Only a taken name (EEXIST) leads to another try. Any other error, or 20 taken names, leaves
    // the file in place and records errno's text.
    if (errno != EEXIST) break;
  }
  check.moveError = ErrorText(errno);
  return check;
}

std::string SettingsNoticeLogLine(const CSettingsFileCheck& check) {
  const std::string head = "######## The settings file " + check.path + " ";
  if (check.state == EIniState::kTooLarge) {
    return head + "is larger than 64 MiB: it is kept as it is, not read and not written; " +
           "default settings are used";
  }
  // A non-empty asidePath means the rename succeeded.
  if (!check.asidePath.empty()) {
    return head + Fault(check) + ": renamed to " + check.asidePath + "; default settings are used";
  }
  return head + Fault(check) + " and cannot be renamed (" + check.moveError +
         "): it is kept as it is and settings are not saved to it";
}

std::string SettingsNoticeMessage(const CSettingsFileCheck& check) {
  if (check.state == EIniState::kTooLarge) {
    return Tr("The settings file is larger than 64 MiB and is not read:\n",
              "Le fichier de paramètres dépasse 64 Mio et n'est pas lu :\n") +
           check.path +
           Tr("\n\nIt is left as it is. Lumetra starts with default settings and does not save "
              "settings to it.",
              "\n\nIl reste tel quel. Lumetra démarre avec les paramètres par défaut et n'y "
              "enregistre pas de paramètres.");
  }
  std::string text = Tr("The settings file could not be read:\n",
                        "Le fichier de paramètres n'a pas pu être lu :\n") +
                     check.path;
  if (!check.asidePath.empty()) {
    return text + Tr("\n\nIt was renamed to:\n", "\n\nIl a été renommé en :\n") + check.asidePath +
           Tr("\n\nLumetra starts with default settings.",
              "\n\nLumetra démarre avec les paramètres par défaut.");
  }
  return text + Tr("\n\nIt could not be renamed (", "\n\nIl n'a pas pu être renommé (") +
         check.moveError +
         Tr(") and is left as it is. Settings are not saved to it.",
            ") et reste tel quel. Les paramètres n'y sont pas enregistrés.");
}
