#pragma once

#include <string>
#include <string_view>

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
