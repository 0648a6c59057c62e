// The version of the race-management program and the check that drops a link to an old one.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/Language.h"
#include "racelink/KorvanVersion.h"

namespace {

TEST(KorvanVersionTest, VersionTextJoinsMajorMinorAndLetter) {
  struct CCase {
    int a, b, c, d;
    std::string text;
  };
  const CCase cases[] = {
      {4, 4, 0, 0, "4.40_"},
      {4, 4, 1, 2, "4.41b"},
      {4, 3, 9, 0, "4.39_"},
      {4, 3, 9, 26, "4.39z"},
      {5, 0, 0, 0, "5.0_"},
      {4, 4, 12, 1, "4.52a"},  // c + 10 x b, not two digits side by side
      {4, 4, 0, -1, "4.40_"},  // the byte 95
      {4, 4, 0, -96, "4.40"},  // a zero byte ends the text
      {4, 4, 0, 256 + 1, "4.40a"},
      {INT_MAX, INT_MAX, INT_MAX, 0, "2147483647.23622320117_"},
      {INT_MIN, INT_MIN, INT_MIN, 0, "-2147483648.-23622320128_"},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(VersionText(c.a, c.b, c.c, c.d), c.text)
        << c.a << "," << c.b << "," << c.c << "," << c.d;
  }
}

TEST(KorvanVersionTest, AnAnswerGivesAVersionOnlyWithFourIntegers) {
  const std::pair<const char*, const char*> cases[] = {
      {"4,4,0,0\n\r", "4.40_"},
      {"4, 4, 1, 2", "4.41b"},  // a blank before a number is skipped
      {"4,4,1,2,9 and more", "4.41b"},
      {"4,4,0", ""},
      {"4 ,4,0,0", ""},  // but not before a comma
      {"4.4.0.0", ""},
      {"", ""},
      {"a,b,c,d", ""},
      {"4,4,0,99999999999", ""},  // a number no int holds
  };
  for (const auto& [answer, text] : cases) EXPECT_EQ(VersionTextOfAnswer(answer), text) << answer;
}

TEST(KorvanVersionTest, VersionsBefore440AreTooOld) {
  const std::pair<const char*, bool> cases[] = {
      {"4,3,9,26", true},   // 4.39z
      {"4,3,9,0", true},    // 4.39_
      {"3,9,9,26", true},   // 3.99z
      {"4,0,9,0", true},    // 4.9_: older, although "4.9_" sorts after "4.40_" as a text
      {"4,4,0,0", false},   // 4.40_
      {"4,4,0,1", false},   // 4.40a
      {"4,4,1,2", false},   // 4.41b
      {"5,0,0,0", false},   // 5.00_
      {"4,10,0,0", false},  // 4.100_: newer, although it sorts before "4.40_" as a text
      {"10,0,0,0", false},  // 10.00_ likewise
      {"", false},         {"not a version", false},
  };
  for (const auto& [answer, tooOld] : cases) EXPECT_EQ(IsKorvanTooOld(answer), tooOld) << answer;
}

TEST(KorvanVersionTest, TheIncompatibilityWarningHasBothLanguages) {
  EXPECT_EQ(KorvanIncompatibleText(),
            "Your Korvan version is not compatible with this Lumetra version!");
  SetFrenchLanguage(true);
  EXPECT_EQ(KorvanIncompatibleText(),
            "Version Korvan incompatible avec cette version de Lumetra !");
  SetFrenchLanguage(false);
}

}  // namespace
