/*
 * Reads and writes typed values in an INI settings file, either one passed in or the process-wide
 * one chosen by SetSettingsFile. Integers and flags are stored as decimal text. Each single write
 * goes straight through CIniFile, while CSettingsBatch gathers writes and applies them in one
 * CIniFile::Apply call. The mutex guards only the file name: each call copies the name and then
 * works unlocked.
 */
#include "base/Settings.h"

#include <mutex>

#include "platform/IniFile.h"

namespace {

std::mutex g_fileMutex;
std::string g_settingsFile;

}  // namespace

void SetSettingsFile(const std::string& path) {
  std::string previous;
  {
    std::lock_guard lock(g_fileMutex);
    previous = g_settingsFile;
    g_settingsFile = path;
  }
  // Flushes the file that was replaced, outside the lock; an empty previous name means no file was
  // set before.
  if (!previous.empty()) FlushSettings(previous);
}

std::string SettingsFile() {
  std::lock_guard lock(g_fileMutex);
  return g_settingsFile;
}

// Every write goes straight to the file, so there is no cache to flush; kept for the callers
// that mark the moment another file becomes the settings file.
void FlushSettings(const std::string& /*file*/) {}

int ReadIntSetting(std::string_view section, std::string_view key, int defaultValue) {
  const auto value = CIniFile::Read(SettingsFile(), section, key);
  // A key absent from the file gives the default; otherwise ParseProfileInt's result is narrowed
  // to int.
  return value ? static_cast<int>(ParseProfileInt(*value)) : defaultValue;
}

bool ReadFlagSetting(const std::string& file, std::string_view section, std::string_view key,
                     bool defaultValue) {
  const auto value = CIniFile::Read(file, section, key);
  // Any value that parses to a nonzero number counts as true.
  return value ? ParseProfileInt(*value) != 0 : defaultValue;
}

bool ReadFlagSetting(std::string_view section, std::string_view key, bool defaultValue) {
  return ReadFlagSetting(SettingsFile(), section, key, defaultValue);
}

std::string ReadTextSetting(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
  auto value = CIniFile::Read(file, section, key);
  if (value) return std::move(*value);
  // A default longer than CIniFile::kMaxValueLength is cut to that length.
  return std::string(defaultValue.substr(0, CIniFile::kMaxValueLength));
}

std::string ReadTextSetting(std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
  return ReadTextSetting(SettingsFile(), section, key, defaultValue);
}

void WriteTextSetting(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view value) {
  // With no settings file set, the write is dropped quietly.
  if (file.empty()) return;
  CIniFile::Write(file, section, key, value);  // a failed write is ignored
}

void WriteTextSetting(std::string_view section, std::string_view key, std::string_view value) {
  WriteTextSetting(SettingsFile(), section, key, value);
}

void WriteIntSetting(const std::string& file, std::string_view section, std::string_view key,
                     int value) {
  WriteTextSetting(file, section, key, std::to_string(value));
}

void WriteIntSetting(std::string_view section, std::string_view key, int value) {
  WriteIntSetting(SettingsFile(), section, key, value);
}

void WriteFlagSetting(const std::string& file, std::string_view section, std::string_view key,
                      bool value) {
  WriteTextSetting(file, section, key, value ? "1" : "0");
}

void WriteFlagSetting(std::string_view section, std::string_view key, bool value) {
  WriteFlagSetting(SettingsFile(), section, key, value);
}

CSettingsBatch::CSettingsBatch() : m_file(SettingsFile()) {}

CSettingsBatch::CSettingsBatch(std::string file) : m_file(std::move(file)) {}

void CSettingsBatch::WriteText(std::string_view section, std::string_view key,
                               std::string_view value) {
  m_edits.push_back(CIniEdit{std::string(section), std::string(key), std::string(value)});
}

void CSettingsBatch::WriteInt(std::string_view section, std::string_view key, int value) {
  WriteText(section, key, std::to_string(value));
}

void CSettingsBatch::WriteFlag(std::string_view section, std::string_view key, bool value) {
  WriteText(section, key, value ? "1" : "0");
}

bool CSettingsBatch::Commit() {
  std::vector<CIniEdit> edits;
  // Swapped out first, so the batch is empty after Commit whatever the outcome; edits from a
  // failed commit are not kept for another try.
  edits.swap(m_edits);
  if (edits.empty()) return true;
  // Edits with no file to go to are lost, and false is returned.
  if (m_file.empty()) return false;
  return CIniFile::Apply(m_file, edits);
}
