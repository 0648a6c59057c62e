// The two code tables that name what the race-management program answers.

#include <gtest/gtest.h>

#include <climits>

#include "base/Language.h"
#include "racelink/CommandTables.h"

namespace {

// Resets the language after each test so a French switch cannot leak into the tests that follow.
class CodeTablesTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFrenchLanguage(false); }
};

TEST_F(CodeTablesTest, EveryCommandCodeHasItsName) {
  // Code 49 has its own capitalised "Unknown command", distinct from the lowercase fallback that
  // codes missing from the table get.
  const std::pair<int, const char*> cases[] = {
      {0, "DETCMD_UNKNOWN"},
      {1, "DETCMD_PUSH_TIME"},
      {2, "DETCMD_GET_ZID"},
      {3, "DETCMD_GET_BIB_NUMBER"},
      {4, "DETCMD_DISPLAY_DETECTOR"},
      {5, "Competition name"},
      {6, "Filename"},
      {7, "Detector list"},
      {8, "Races list"},
      {20, "Ping"},
      {21, "DETCMD_QUORVEL_LOCK"},
      {22, "DETCMD_QUORVEL_UNLOCK"},
      {23, "DETCMD_QUORVEL_EXPEDITION"},
      {24, "Application"},
      {25, "User"},
      {27, "Version"},
      {28, "Printable Version"},
      {49, "Unknown command"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(CommandName(code), name) << code;
  SetFrenchLanguage(true);  // the names are the program's own, in one language
  EXPECT_EQ(CommandName(5), "Competition name");
}

TEST_F(CodeTablesTest, EveryStatusCodeHasItsText) {
  // The negative codes skip -10, so -10 falls through to the fallback, as the last test checks.
  const std::pair<int, const char*> cases[] = {
      {-1, "IR_RUNNER_COURSE_NULL"},
      {-2, "Chip Id. not found"},
      {-3, "IR_RUNNER_TABLE_FULL"},
      {-4, "IR_RUNNER_TIME_SKIPPED"},
      {-5, "Unknown runner"},
      {-6, "Max. pass number reached"},
      {-7, "Detection refused for runner"},
      {-8, "Control time"},
      {-9, "Detection refused for the race"},
      {-11, "IR_BIB_NUMBER_REJECTED"},
      {0, "Runner time unchanged"},
      {1, "Runner time corrected"},
      {2, "Runner time changed"},
      {3, "Detection taken into account for runner"},
      {4, "Runner marked as started"},
      {101, "Internal error"},
      {102, "No competition/runner/race"},
      {103, "Unknown command"},
      {104, "Invalid command"},
      {105, "Result"},
      {106, "No result"},
      {201, "Unknown detector"},
      {202, "Unknown runner"},
      {1000, "Connection refused"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(StatusText(code), text) << code;
  SetFrenchLanguage(true);
  EXPECT_EQ(StatusText(202), "Unknown runner");
}

TEST_F(CodeTablesTest, CodesOutsideTheTablesFallBackInBothLanguages) {
  // The two tables are separate: -1 is a known status but no command, while 5 and 7 are commands
  // but no status. The int extremes check that the lookup only matches listed codes.
  const int unknownCommands[] = {9, 19, 26, 29, 50, -1, INT_MIN, INT_MAX};
  const int unknownStatuses[] = {7, 5, -10, -12, 100, 107, 203, 999, 1001, INT_MIN, INT_MAX};
  // Only the fallback texts are translated, and the English ones are lowercase, which sets them
  // apart from the table entries.
  for (const bool french : {false, true}) {
    SetFrenchLanguage(french);
    for (const int code : unknownCommands) {
      EXPECT_EQ(CommandName(code), french ? "Commande inconnue" : "unknown command") << code;
    }
    for (const int code : unknownStatuses) {
      EXPECT_EQ(StatusText(code), french ? "Status inconnu" : "unknown status") << code;
    }
  }
}

}  // namespace
