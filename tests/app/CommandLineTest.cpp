#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, Modes) {
  struct Case {
    std::vector<std::string> args;
    ERunMode mode;
    bool direct;
  };
  const std::vector<Case> cases = {
      {{}, ERunMode::kWindow, false},
      {{"--headless"}, ERunMode::kHeadless, false},
      {{"--headless", "--direct"}, ERunMode::kHeadless, true},
      {{"--direct", "--headless"}, ERunMode::kHeadless, true},
      {{"--help"}, ERunMode::kHelp, false},
      {{"--headless", "-h"}, ERunMode::kHelp, false},
      {{"--version"}, ERunMode::kVersion, false},
  };
  for (const Case& c : cases) {
    const CCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.direct, c.direct) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, BadArgumentsGiveOneLine) {
  const CCommandLine unknown = ParseCommandLine({"--headles"});
  EXPECT_EQ(unknown.mode, ERunMode::kError);
  EXPECT_EQ(unknown.error, "lumetra: unknown argument '--headles' (lumetra --help lists them)");
  const CCommandLine direct = ParseCommandLine({"--direct"});
  EXPECT_EQ(direct.mode, ERunMode::kError);
  EXPECT_EQ(direct.error, "lumetra: --direct goes with --headless");
}

}  // namespace
