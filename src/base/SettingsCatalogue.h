#pragma once

#include <atomic>

class CSettingsBatch;

#include "base/SharedText.h"

inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kDirectConnectionSection = "DirectConnection";
inline constexpr const char* kApplicationSection = "Application";

// The process-wide values of sections "Settings" and "DirectConnection". Members are named
// after their keys. The main thread writes them; worker threads read them.
struct CSettingsValues {
  std::atomic<int> GTSenseIgnoreInputMsDelta{50};
  std::atomic<int> GTSenseIgnoreOutputMsDelta{300};
  std::atomic<int> GTSenseReadMsDelta{1};
  std::atomic<int> GTSenseConnectionTimeout{2};
  CSharedText GTSenseEmptyDetectionsActions{"-"};
  CSharedText GTSenseExportFile;
  std::atomic<int> GTSenseSendNumbers{1};
  std::atomic<int> GTSenseIgnoreUnknownTags{0};
  std::atomic<bool> GTSenseType2Only{true};
  std::atomic<int> SleepMilliAfterLeadingStart{3000};
  std::atomic<int> SleepMilliAfterLeadingStop{3000};
  std::atomic<int> SleepMilliAfterSetTime{2000};
  std::atomic<int> GBoxReconnectSeconds{30};
  std::atomic<int> GDaysToAdd{0};
  // 1: each journal line is made durable on disk (fdatasync) before the detection is
  // forwarded.
  std::atomic<int> JournalSync{0};
  std::atomic<bool> GTSenseBeepDetections{true};
  std::atomic<bool> GTSenseBeepWhenQuit{true};
  // Read when the main window opens.
  std::atomic<int> BAbsClock{0};
  std::atomic<int> LogWinLevel{50};
  std::atomic<int> LogFileLevel{75};
  std::atomic<int> BLogDetections{1};
  std::atomic<int> BScrollDetections{1};
  // Section "DirectConnection".
  std::atomic<int> Port{8283};
  CSharedText Host{"localhost"};
  std::atomic<int> ReconnectSeconds{15};
  // 1: detections recorded while Korvan-Pro cannot take them wait and go out once it can;
  // 0: they are dropped (and counted).
  std::atomic<int> ForwardBacklog{1};
};

CSettingsValues& AppSettings();

// Start-up: reads "Settings" then "DirectConnection" in catalogue order and writes each
// value back at once, but "GTSenseConnectionTimeout" (read only). The write-backs go to the
// file in one rewrite; given a batch, they join it and go with its commit.
void ReadStartupSettings();
void ReadStartupSettings(CSettingsBatch& back);
// Start-up, after the race-day dates: the two sound flags, not written back.
void ReadBeepSettings();
// Opening of the main window: the window's five keys, written back at once; the log
// level takes effect.
void ReadWindowSettings();
// Writes the program folder under "Application"/"SoftwareLocation" (or adds it to a batch).
void WriteSoftwareLocation();
void WriteSoftwareLocation(CSettingsBatch& back);
