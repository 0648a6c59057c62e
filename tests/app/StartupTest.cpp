/*
 * Exercises RunStartup and ShowStartupNotices against a temporary data folder, a temporary runtime
 * folder and scripted prompts that record each message instead of showing it. Each test builds its
 * own CSingleInstance objects, so a lock held by one object decides whether another object's
 * RunStartup is refused, and the Ctrl key object decides whether a refused start may go on anyway.
 * RunStartup fills the journal path and the settings file. A problem with the settings file is
 * logged at once but only reaches the prompts when ShowStartupNotices runs, and a second call adds
 * nothing.
 */
#include "app/Startup.h"
#include "platform/KeyboardState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Folders.h"
#include "base/Settings.h"
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"
#include "support/FileWatch.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Exact text of the refusal message, compared whole through ElementsAre, so any change of wording
// in startup must be matched here.
const char* const kAlreadyStarted =
    "Sorry...\nLumetra is already started and cannot be started twice...";

// The Ctrl key, held or not, as the operator closes the second-instance message.
class CCtrlKey : public IKeyboardState {
 public:
  explicit CCtrlKey(bool held) : m_held(held) {}
  // Scroll Lock is fixed off so that only the Ctrl answer differs between the fixture's two
  // keyboard objects.
  bool ScrollLockOn() const override { return false; }
  bool CtrlHeld() const override { return m_held; }

 private:
  bool m_held;
};

class StartupTest : public ::testing::Test {
 protected:
  // Each test gets its own fresh runtime folder rather than the user's, and the variable is
  // removed again afterwards.
  void SetUp() override { setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  // The lock, the settings file and the log folder all resolve beneath this folder, reached
  // through m_data.Path().
  CDataDirScope m_data;
  CTempDir m_runtime;
  CScriptedPrompts m_prompts;
  const CCtrlKey m_noCtrl{false};
  const CCtrlKey m_ctrl{true};
};

TEST_F(StartupTest, FirstStartWritesTheSettingsOnceAndMakesTheJournalPath) {
  CSingleInstance instance;
  std::string journal;
  // The watch is opened before startup so it can count renames onto the settings file; a count of
  // one means the settings reached disk through a single rename.
  CRenameWatch watch(m_data.Path());
  ASSERT_TRUE(watch.Ok());
  ASSERT_TRUE(RunStartup(m_prompts, instance, m_noCtrl, journal));
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 1);
  EXPECT_TRUE(instance.Held());
  // The journal lies in the log folder, and its name ends in a group of eight digits and a group
  // of six.
  EXPECT_THAT(journal,
              ::testing::MatchesRegex(m_data.Path() + "/logfiles/Lumetra-[0-9]{8}-[0-9]{6}\\.dat"));
  EXPECT_EQ(ReadIntSetting("Settings", "GBoxReconnectSeconds", -1), 30);
  EXPECT_EQ(ReadIntSetting("DirectConnection", "Port", -1), 8283);
  EXPECT_FALSE(ReadTextSetting("Application", "SoftwareLocation", "").empty());
  // Nothing went wrong with the settings, so no notice is queued.
  ShowStartupNotices(m_prompts);
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(StartupTest, SecondInstanceIsRefusedUnlessCtrlIsHeld) {
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire(m_data.Path()));
  CSingleInstance second;
  std::string journal;
  // Without Ctrl the second object reports false and shows the refusal message exactly once.
  EXPECT_FALSE(RunStartup(m_prompts, second, m_noCtrl, journal));
  EXPECT_THAT(m_prompts.messages, ElementsAre(kAlreadyStarted));
  EXPECT_TRUE(RunStartup(m_prompts, second, m_ctrl, journal));  // Ctrl held: runs beside it
  // Once released, the lock must be free for the second object to take.
  first.Release();
  EXPECT_TRUE(second.Acquire(m_data.Path()));
}

TEST_F(StartupTest, RefusedStartLeavesTheRunningOnesSettingsFileAlone) {
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire(m_data.Path()));
  // Eight bytes with leading NULs: a start that judged this file would rename it aside as
  // unreadable, so the refused start must not touch it.
  const std::string bytes = std::string("\0\0binary", 8);
  WriteWholeFile(SettingsFile(), bytes);
  CSingleInstance second;
  std::string journal;
  EXPECT_FALSE(RunStartup(m_prompts, second, m_noCtrl, journal));
  EXPECT_EQ(ReadWholeFile(SettingsFile()), bytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_data.Path()),
                          std::filesystem::directory_iterator()),
            2);  // the settings file and the log folder, nothing renamed aside
}

TEST_F(StartupTest, TwoDataFoldersStartSideBySide) {
  CSingleInstance north;
  std::string journal;
  ASSERT_TRUE(RunStartup(m_prompts, north, m_noCtrl, journal));
  {
    CDataDirScope south;  // another course point on the same machine
    CSingleInstance second;
    // A different data folder means a different lock, so this start is not refused while north
    // holds its own.
    EXPECT_TRUE(RunStartup(m_prompts, second, m_noCtrl, journal));
    EXPECT_TRUE(second.Held());
    EXPECT_EQ(ReadIntSetting("DirectConnection", "Port", -1), 8283);
  }
  // Ending the inner scope must not disturb the first object's lock.
  EXPECT_TRUE(north.Held());
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(StartupTest, BadSettingsFileIsRenamedAsideLoggedAndShownOnce) {
  // Bytes that do not form a settings file come before a section that would set GDaysToAdd; sizeof
  // raw - 1 keeps the embedded NUL but drops the closing one.
  const char raw[] = "\x01\x02\x03\0[Settings]\nGDaysToAdd=2\n";
  const std::string bytes(raw, sizeof raw - 1);
  WriteWholeFile(SettingsFile(), bytes);
  CSingleInstance instance;
  std::string journal;
  ASSERT_TRUE(RunStartup(m_prompts, instance, m_noCtrl, journal));

  std::string aside;
  // Finds the renamed copy by its prefix; rfind from position 0 matches only at the start of a
  // name.
  for (const auto& entry : std::filesystem::directory_iterator(m_data.Path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Lumetra.ini.unreadable-", 0) == 0) aside = entry.path().string();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_THAT(aside, ::testing::MatchesRegex(".*/Lumetra\\.ini\\.unreadable-[0-9]{8}-[0-9]{6}"));
  EXPECT_EQ(ReadWholeFile(aside), bytes);
  EXPECT_EQ(CIniFile::State(SettingsFile()), EIniState::kSettings);  // a new one, on defaults
  // The value from the bad file is not carried over, so the new file reads the default 0.
  EXPECT_EQ(ReadIntSetting("Settings", "GDaysToAdd", -1), 0);

  // In the log file at once; the message waits until it can be shown.
  EXPECT_THAT(LogFileMessages(),
              ::testing::Contains(StartsWith("######## The settings file " + SettingsFile() +
                                             " is not a settings file: renamed to " + aside)));
  // The log already has the notice, but the prompts have not shown it yet.
  EXPECT_TRUE(m_prompts.messages.empty());
  ShowStartupNotices(m_prompts);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0], StartsWith("The settings file could not be read:\n"));
  EXPECT_THAT(m_prompts.messages[0], HasSubstr(aside));
  // The first call consumed the notice, so a second call shows nothing more.
  ShowStartupNotices(m_prompts);
  EXPECT_EQ(m_prompts.messages.size(), 1u);
}

}  // namespace
