#include "app/Startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Settings.h"
#include "platform/SingleInstance.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
  CDataDirScope m_data;
  CTempDir m_runtime;
  CScriptedPrompts m_prompts;
};

TEST_F(StartupTest, FirstStartWritesTheSettingsAndMakesTheJournalPath) {
  CSingleInstance instance;
  std::string journal;
  ASSERT_TRUE(RunStartup(m_prompts, instance, false, journal));
  EXPECT_TRUE(instance.Held());
  EXPECT_THAT(journal,
              ::testing::MatchesRegex(m_data.Path() + "/logfiles/Lumetra-[0-9]{8}-[0-9]{6}\\.dat"));
  EXPECT_EQ(ReadIntSetting("Settings", "GBoxReconnectSeconds", -1), 30);
  EXPECT_EQ(ReadIntSetting("DirectConnection", "Port", -1), 8283);
  EXPECT_FALSE(ReadTextSetting("Application", "SoftwareLocation", "").empty());
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(StartupTest, SecondInstanceIsRefusedUnlessCtrlIsHeld) {
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire());
  CSingleInstance second;
  std::string journal;
  EXPECT_FALSE(RunStartup(m_prompts, second, false, journal));
  EXPECT_THAT(m_prompts.messages,
              ::testing::ElementsAre(
                  "Sorry...\nLumetra is already started and cannot be started twice..."));
  EXPECT_TRUE(RunStartup(m_prompts, second, true, journal));  // Ctrl held: runs beside it
  first.Release();
  EXPECT_TRUE(second.Acquire());
}

}  // namespace
