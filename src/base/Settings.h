#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/IniRewrite.h"

// Typed access to the settings file. Failed writes are ignored; a missing file or key
// gives the default. Safe to call from any thread.

void SetSettingsFile(const std::string& path);
std::string SettingsFile();
void FlushSettings(const std::string& file);

int ReadIntSetting(std::string_view section, std::string_view key, int defaultValue);

bool ReadFlagSetting(std::string_view section, std::string_view key, bool defaultValue);
bool ReadFlagSetting(const std::string& file, std::string_view section, std::string_view key,
                     bool defaultValue);

std::string ReadTextSetting(std::string_view section, std::string_view key,
                            std::string_view defaultValue);
std::string ReadTextSetting(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view defaultValue);

void WriteIntSetting(std::string_view section, std::string_view key, int value);
void WriteIntSetting(const std::string& file, std::string_view section, std::string_view key,
                     int value);
void WriteFlagSetting(std::string_view section, std::string_view key, bool value);
void WriteFlagSetting(const std::string& file, std::string_view section, std::string_view key,
                      bool value);
void WriteTextSetting(std::string_view section, std::string_view key, std::string_view value);
void WriteTextSetting(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view value);

// Writes to one settings file gathered and applied together: the file is rewritten once (not
// at all when no value changes), with the effect of the same writes made one by one.
class CSettingsBatch {
 public:
  CSettingsBatch();  // the settings file
  explicit CSettingsBatch(std::string file);

  void WriteInt(std::string_view section, std::string_view key, int value);
  void WriteFlag(std::string_view section, std::string_view key, bool value);
  void WriteText(std::string_view section, std::string_view key, std::string_view value);
  // Applies the gathered writes and forgets them. False when the file could not be written
  // (callers may ignore it, as with a single write).
  bool Commit();

 private:
  std::string m_file;
  std::vector<CIniEdit> m_edits;
};
