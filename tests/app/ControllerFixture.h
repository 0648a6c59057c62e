/*
 * Test support for main-controller tests: a recorder of played sounds that any thread can use,
 * helpers that run the Qt event loop until a condition holds or a time passes, builders for
 * one-line detection messages stamped with today's date, and a gtest fixture. SetUp clears the
 * global result list and chip table, fixes the global settings the box link reads, and writes a
 * one-row chip table into a per-test data folder. Open then builds the controller over the
 * scripted prompts, the sound log and the journal path, and opens it. TearDown destroys the
 * controller before it closes the journal and clears the globals.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "chiptable/ChipTable.h"
#include "core/RaceDays.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

// The sounds the controller played, from whatever thread.
class CSoundLog : public ISoundPlayer {
 public:
  // The controller may call this from any thread, so each append holds the mutex.
  void Play(int resource) override {
    std::lock_guard lock(mutex);
    played.push_back(resource);
  }
  // Returns a copy taken under the lock, so a test can inspect it while other threads keep playing
  // sounds.
  std::vector<int> Played() {
    std::lock_guard lock(mutex);
    return played;
  }
  std::mutex mutex;
  std::vector<int> played;
};

// Runs the event loop until the condition holds (or the time passes).
template <typename Condition>
bool PumpUntil(Condition condition, int ms = 10000) {
  // Each check first processes pending Qt events, so results that other threads posted to this
  // thread can make the condition true.
  return WaitFor(
      [&] {
        QCoreApplication::processEvents();
        return condition();
      },
      std::chrono::milliseconds(ms));
}

// Runs the event loop for a while, whatever happens.
inline void PumpFor(int ms) {
  // The condition never holds, so PumpUntil always uses the whole time, and its false result is
  // ignored.
  PumpUntil([] { return false; }, ms);
}

// Builds a timestamp on today's local date at hour 10, with minutes and seconds taken from the
// argument wrapped to one hour and a fixed .500 fraction; for example, 90 gives 10:01:30.500 and
// 3661 gives 10:01:01.500.
inline std::string TodayMoment(int seconds) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d 10:%02d:%02d.500", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, seconds / 60 % 60, seconds % 60);
  return text;
}

// Wraps one detection in the JSON array form the box sends, at the Finish point with Type 2 and
// ended by a carriage return, so several lines can be joined into one send.
inline std::string DetectionLine(int chip, int seconds) {
  return "[{\"Chip\":" + std::to_string(chip) + ",\"Moment\":\"" + TodayMoment(seconds) +
         "\",\"TimingPoint\":\"Finish\",\"Type\":2}]\r";
}

// A main controller in its own data folder, with a one-row chip table (chip 1001 is bib 123).
class ControllerTest : public ::testing::Test {
 protected:
  // Resets the log level, the global lists and every setting the box link uses, so no test depends
  // on what an earlier one left behind.
  void SetUp() override {
    SetCurrentLogLevel(50);
    ClearResults();
    ClearChipTable();
    CSettingsValues& s = AppSettings();
    s.GBoxReconnectSeconds = 30;
    s.GTSenseConnectionTimeout = 2;
    s.GTSenseReadMsDelta = 1;
    s.GTSenseSendNumbers = 1;
    s.GTSenseType2Only = true;
    s.GTSenseIgnoreInputMsDelta = 50;
    s.GTSenseBeepDetections = true;
    s.GTSenseBeepWhenQuit = true;
    s.GDaysToAdd = 0;
    SetReferenceDates();
    // One tab-separated row, so that chip 1001 is recorded as bib 123.
    WriteWholeFile(m_data.File("ChipTable.dtb"), "123\t1001\r\n");
  }
  void TearDown() override {
    // The controller goes first, so it has stopped using the journal and the globals before they
    // are closed and cleared.
    m_controller.reset();
    CloseJournal();
    ClearResults();
    ClearChipTable();
    DetachLogWindow();
  }

  // Declares box 0 in the settings file; a test must call this before Open for the controller to
  // have a box to connect to.
  void Configure(int port) {
    WriteTextSetting("IpicoBoxes", "BoxHost0", "127.0.0.1");
    WriteIntSetting("IpicoBoxes", "BoxPort0", port);
    WriteTextSetting("IpicoBoxes", "BoxIdDetector0", "1");
  }

  // Replaces any earlier controller with a new one that uses the fixture's prompts, sounds and
  // journal path.
  CMainController& Open() {
    m_controller = std::make_unique<CMainController>(m_prompts, m_sounds, m_journal);
    AttachLogWindow(nullptr);
    m_controller->Open();
    return *m_controller;
  }

  std::string Journal() const { return ReadWholeFile(m_journal); }

  CDataDirScope m_data;
  // Must stay declared after m_data, because its initializer asks m_data for a path and members
  // are initialized in declaration order.
  std::string m_journal = m_data.File("logfiles/Lumetra-journal.dat");
  CScriptedPrompts m_prompts;
  CSoundLog m_sounds;
  std::unique_ptr<CMainController> m_controller;
};
