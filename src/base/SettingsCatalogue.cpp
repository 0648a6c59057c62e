#include "base/SettingsCatalogue.h"

#include "base/Folders.h"
#include "base/Log.h"
#include "base/Settings.h"

namespace {

// Reads a key into its variable and writes the effective value back, so that the file
// always lists it.
void ReadBackInt(const char* section, const char* key, int defaultValue, std::atomic<int>& to) {
  to = ReadIntSetting(section, key, defaultValue);
  WriteIntSetting(section, key, to);
}

void ReadBackFlag(const char* section, const char* key, bool defaultValue, std::atomic<bool>& to) {
  to = ReadFlagSetting(section, key, defaultValue);
  WriteFlagSetting(section, key, to);
}

void ReadBackText(const char* section, const char* key, const std::string& defaultValue,
                  CSharedText& to) {
  const std::string value = ReadTextSetting(section, key, defaultValue);
  to.Set(value);
  WriteTextSetting(section, key, value);
}

}  // namespace

CSettingsValues& AppSettings() {
  static CSettingsValues values;
  return values;
}

void ReadStartupSettings() {
  CSettingsValues& s = AppSettings();
  const char* S = kSettingsSection;
  ReadBackInt(S, "GTSenseIgnoreInputMsDelta", 50, s.GTSenseIgnoreInputMsDelta);
  ReadBackInt(S, "GTSenseIgnoreOutputMsDelta", 300, s.GTSenseIgnoreOutputMsDelta);
  ReadBackInt(S, "GTSenseReadMsDelta", 1, s.GTSenseReadMsDelta);
  s.GTSenseConnectionTimeout = ReadIntSetting(S, "GTSenseConnectionTimeout", 2);
  ReadBackText(S, "GTSenseEmptyDetectionsActions", "-", s.GTSenseEmptyDetectionsActions);
  ReadBackText(S, "GTSenseExportFile", DefaultExportFile(), s.GTSenseExportFile);
  ReadBackInt(S, "GTSenseSendNumbers", 1, s.GTSenseSendNumbers);
  ReadBackInt(S, "GTSenseIgnoreUnknownTags", 0, s.GTSenseIgnoreUnknownTags);
  ReadBackFlag(S, "GTSenseType2Only", true, s.GTSenseType2Only);
  ReadBackInt(S, "SleepMilliAfterLeadingStart", 3000, s.SleepMilliAfterLeadingStart);
  ReadBackInt(S, "SleepMilliAfterLeadingStop", 3000, s.SleepMilliAfterLeadingStop);
  ReadBackInt(S, "SleepMilliAfterSetTime", 2000, s.SleepMilliAfterSetTime);
  ReadBackInt(S, "GBoxReconnectSeconds", 30, s.GBoxReconnectSeconds);
  ReadBackInt(S, "GDaysToAdd", 0, s.GDaysToAdd);
  ReadBackInt(S, "JournalSync", 0, s.JournalSync);

  const char* D = kDirectConnectionSection;
  ReadBackInt(D, "Port", 8283, s.Port);
  ReadBackText(D, "Host", "localhost", s.Host);
  ReadBackInt(D, "ReconnectSeconds", 15, s.ReconnectSeconds);
  ReadBackInt(D, "ForwardBacklog", 1, s.ForwardBacklog);
}

void ReadBeepSettings() {
  CSettingsValues& s = AppSettings();
  s.GTSenseBeepDetections = ReadFlagSetting(kSettingsSection, "GTSenseBeepDetections", true);
  s.GTSenseBeepWhenQuit = ReadFlagSetting(kSettingsSection, "GTSenseBeepWhenQuit", true);
}

void ReadWindowSettings() {
  CSettingsValues& s = AppSettings();
  const char* S = kSettingsSection;
  ReadBackInt(S, "BAbsClock", 0, s.BAbsClock);
  ReadBackInt(S, "LogWinLevel", 50, s.LogWinLevel);
  ReadBackInt(S, "LogFileLevel", 75, s.LogFileLevel);
  ReadBackInt(S, "BLogDetections", 1, s.BLogDetections);
  ReadBackInt(S, "BScrollDetections", 1, s.BScrollDetections);
  SetCurrentLogLevel(s.LogWinLevel);
}

void WriteSoftwareLocation() {
  WriteTextSetting(kApplicationSection, "SoftwareLocation", ProgramFolder());
}
