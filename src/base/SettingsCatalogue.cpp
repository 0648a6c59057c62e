/*
 * Loads the process-wide settings values at start-up and when the window opens, and writes most
 * values back so that the file lists every key with its effective value. Reads go one key at a
 * time through the settings functions. The write-backs gather in a CSettingsBatch and reach the
 * file in one commit. The values live in a function-local static, created on the first call to
 * AppSettings.
 */
#include "base/SettingsCatalogue.h"

#include "base/Folders.h"
#include "base/Log.h"
#include "base/Settings.h"

namespace {

// Reads a key into its variable and writes the effective value back, so that the file
// always lists it. The write-backs of one step go to the file together.
void ReadBackInt(CSettingsBatch& back, const char* section, const char* key, int defaultValue,
                 std::atomic<int>& to) {
  // A missing key leaves the default in the variable, and that default is then queued for writing,
  // so a first start fills the file.
  to = ReadIntSetting(section, key, defaultValue);
  back.WriteInt(section, key, to);
}

void ReadBackFlag(CSettingsBatch& back, const char* section, const char* key, bool defaultValue,
                  std::atomic<bool>& to) {
  to = ReadFlagSetting(section, key, defaultValue);
  back.WriteFlag(section, key, to);
}

void ReadBackText(CSettingsBatch& back, const char* section, const char* key,
                  const std::string& defaultValue, CSharedText& to) {
  // Read once into a local, so the stored text and the written-back text are the same.
  const std::string value = ReadTextSetting(section, key, defaultValue);
  to.Set(value);
  back.WriteText(section, key, value);
}

}  // namespace

CSettingsValues& AppSettings() {
  static CSettingsValues values;
  return values;
}

void ReadStartupSettings() {
  CSettingsBatch back;
  ReadStartupSettings(back);
  back.Commit();  // a failed write is ignored
}

void ReadStartupSettings(CSettingsBatch& back) {
  CSettingsValues& s = AppSettings();
  const char* S = kSettingsSection;
  ReadBackInt(back, S, "GTSenseIgnoreInputMsDelta", 50, s.GTSenseIgnoreInputMsDelta);
  ReadBackInt(back, S, "GTSenseIgnoreOutputMsDelta", 300, s.GTSenseIgnoreOutputMsDelta);
  ReadBackInt(back, S, "GTSenseReadMsDelta", 1, s.GTSenseReadMsDelta);
  // No write-back here, so this key appears in the file only when it is put there by hand.
  s.GTSenseConnectionTimeout = ReadIntSetting(S, "GTSenseConnectionTimeout", 2);
  ReadBackText(back, S, "GTSenseEmptyDetectionsActions", "-", s.GTSenseEmptyDetectionsActions);
  ReadBackText(back, S, "GTSenseExportFile", DefaultExportFile(), s.GTSenseExportFile);
  ReadBackInt(back, S, "GTSenseSendNumbers", 1, s.GTSenseSendNumbers);
  ReadBackInt(back, S, "GTSenseIgnoreUnknownTags", 0, s.GTSenseIgnoreUnknownTags);
  ReadBackFlag(back, S, "GTSenseType2Only", true, s.GTSenseType2Only);
  ReadBackInt(back, S, "SleepMilliAfterLeadingStart", 3000, s.SleepMilliAfterLeadingStart);
  ReadBackInt(back, S, "SleepMilliAfterLeadingStop", 3000, s.SleepMilliAfterLeadingStop);
  ReadBackInt(back, S, "SleepMilliAfterSetTime", 2000, s.SleepMilliAfterSetTime);
  ReadBackInt(back, S, "GBoxReconnectSeconds", 30, s.GBoxReconnectSeconds);
  ReadBackInt(back, S, "GDaysToAdd", 0, s.GDaysToAdd);
  ReadBackInt(back, S, "JournalSync", 0, s.JournalSync);

  const char* D = kDirectConnectionSection;
  ReadBackInt(back, D, "Port", 8283, s.Port);
  ReadBackText(back, D, "Host", "localhost", s.Host);
  ReadBackInt(back, D, "ReconnectSeconds", 15, s.ReconnectSeconds);
  ReadBackInt(back, D, "ForwardBacklog", 1, s.ForwardBacklog);
}

void ReadBeepSettings() {
  CSettingsValues& s = AppSettings();
  // Plain reads with no batch; nothing shown here writes these keys.
  s.GTSenseBeepDetections = ReadFlagSetting(kSettingsSection, "GTSenseBeepDetections", true);
  s.GTSenseBeepWhenQuit = ReadFlagSetting(kSettingsSection, "GTSenseBeepWhenQuit", true);
}

void ReadWindowSettings() {
  CSettingsValues& s = AppSettings();
  CSettingsBatch back;
  const char* S = kSettingsSection;
  ReadBackInt(back, S, "BAbsClock", 0, s.BAbsClock);
  ReadBackInt(back, S, "LogWinLevel", 50, s.LogWinLevel);
  ReadBackInt(back, S, "LogFileLevel", 75, s.LogFileLevel);
  ReadBackInt(back, S, "BLogDetections", 1, s.BLogDetections);
  ReadBackInt(back, S, "BScrollDetections", 1, s.BScrollDetections);
  back.Commit();  // a failed write is ignored
  // After the commit, the window level just read becomes the current log level; LogFileLevel is
  // only stored here.
  SetCurrentLogLevel(s.LogWinLevel);
}

void WriteSoftwareLocation() {
  WriteTextSetting(kApplicationSection, "SoftwareLocation", ProgramFolder());
}

void WriteSoftwareLocation(CSettingsBatch& back) {
  // Joins the caller's batch, so the location goes out with that batch's commit.
  back.WriteText(kApplicationSection, "SoftwareLocation", ProgramFolder());
}
