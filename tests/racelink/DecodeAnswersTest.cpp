// Error and information answers: what they log, what they return, the version check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "racelink/ResponseDecoder.h"

namespace {

using namespace std::string_literals;

// Describes what one non-record answer must produce. versionText and tooOld default to empty and
// false, so only version cases need to set them.
struct CAnswerCase {
  std::string text;
  int status;
  std::vector<std::string> logLines;  // all at level 0
  std::string versionText = {};
  bool tooOld = false;
};

// A preset spoken name and a field list are handed in so the test can prove that answers neither
// speak, display, summarise nor append.
void ExpectAnswer(const CAnswerCase& c) {
  SCOPED_TRACE(c.text);
  CDecodeState state;
  state.lastSpokenName = "Jean  DUPONT";
  CFieldList fields;
  const CDecodedResponse response = DecodeResponse(c.text, state, &fields);
  EXPECT_EQ(response.status, c.status);
  std::vector<CLogLine> expected;
  for (const std::string& line : c.logLines) expected.push_back({0, line});
  EXPECT_EQ(response.logLines, expected);
  EXPECT_EQ(response.versionText, c.versionText);
  EXPECT_EQ(response.korvanTooOld, c.tooOld);
  // An answer that is no record touches nothing on screen, in the summary or in the list.
  EXPECT_FALSE(response.runnerInfo.has_value());
  EXPECT_FALSE(response.summaryEntry.has_value());
  EXPECT_EQ(response.speakText, "");
  EXPECT_EQ(state.lastSpokenName, "Jean  DUPONT");
  EXPECT_TRUE(fields.empty());
}

class DecodeAnswersTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFrenchLanguage(false); }
};

// The number after "ERR:" becomes the status and picks the logged text, unknown codes included. A
// leading blank, a sign, trailing words, a "\r\n\r" ending or no line end at all are all accepted.
TEST_F(DecodeAnswersTest, ErrorAnswersLogTheirStatusAndReturnTheCode) {
  const CAnswerCase cases[] = {
      {"ERR:202\n\r", 202, {"$$$ Unknown runner"}},
      {"ERR:7\n\r", 7, {"$$$ unknown status"}},
      {"ERR:-8\n\r", -8, {"$$$ Control time"}},
      {"ERR:1000\r\n\r", 1000, {"$$$ Connection refused"}},
      {"ERR: 104\n\r", 104, {"$$$ Invalid command"}},
      {"ERR:+3 and more\n\r", 3, {"$$$ Detection taken into account for runner"}},
      {"ERR:104", 104, {"$$$ Invalid command"}},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// When no number can be read, the status is 105 and the raw text is logged whole, line end
// included. An eleven-digit number counts as unreadable.
TEST_F(DecodeAnswersTest, AnErrorAnswerWithoutANumberIsLoggedWhole) {
  const CAnswerCase cases[] = {
      {"ERR:abc\n\r", 105, {"$$$ Can't decode ERR:abc\n\r"}},
      {"ERR:\n\r", 105, {"$$$ Can't decode ERR:\n\r"}},
      {"ERR:", 105, {"$$$ Can't decode ERR:"}},
      {"ERR:-\n\r", 105, {"$$$ Can't decode ERR:-\n\r"}},
      {"ERR:99999999999\n\r", 105, {"$$$ Can't decode ERR:99999999999\n\r"}},
      {"ERR:\x01\xff\n\r", 105, {"$$$ Can't decode ERR:\x01\xff\n\r"}},
      {"ERR:\0"
       "202\n\r"s,
       105,
       {"$$$ Can't decode ERR:\n\r"}},  // the text ends at the zero
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// An information answer always returns 105 and logs the name of its code. When there is a blank,
// the rest of the line after the first blank follows a colon; for "NFO: 6 race.kvp" that makes "6
// race.kvp" the answer text and leaves no space between "NFO:" and 6.
TEST_F(DecodeAnswersTest, InformationAnswersLogTheQueryAndTheAnswerText) {
  const CAnswerCase cases[] = {
      {"NFO:5 Marathon 2024\n\r", 105, {"$$$ Competition name: Marathon 2024\n\r"}},
      {"NFO:25 Jean Dupont\r\n\r", 105, {"$$$ User: Jean Dupont\r\n\r"}},
      {"NFO:9 x\n\r", 105, {"$$$ unknown command: x\n\r"}},
      {"NFO:28 Korvan-Pro 4.40\n\r", 105, {"$$$ Printable Version: Korvan-Pro 4.40\n\r"}},
      // The answer text starts after the first blank of the line, wherever it is.
      {"NFO: 6 race.kvp\n\r", 105, {"$$$ Filename: 6 race.kvp\n\r"}},
      {"NFO:5 \n\r", 105, {"$$$ Competition name: \n\r"}},
      // Without a blank there is no answer text.
      {"NFO:5\n\r", 105, {"$$$ Competition name"}},
      {"NFO:7", 105, {"$$$ Detector list"}},
      {"NFO:5 \xff\xfe\x01\n\r", 105, {"$$$ Competition name: \xff\xfe\x01\n\r"}},
      {"NFO:5 ab\0cd\n\r"s, 105, {"$$$ Competition name: ab\n\r"}},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// Code 20 is logged by none of its forms, whatever text follows it.
TEST_F(DecodeAnswersTest, APingAnswerLogsNothing) {
  const CAnswerCase cases[] = {
      {"NFO:20\n\r", 105, {}},
      {"NFO:20 \n\r", 105, {}},
      {"NFO:20 alive\n\r", 105, {}},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// No code readable right after "NFO:" means the whole raw line is logged, including when the
// number is too large to read.
TEST_F(DecodeAnswersTest, AnInformationAnswerWithoutACodeIsLoggedWhole) {
  const CAnswerCase cases[] = {
      {"NFO:\n\r", 105, {"$$$ Can't decode NFO:\n\r"}},
      {"NFO: \n\r", 105, {"$$$ Can't decode NFO: \n\r"}},
      {"NFO:x 5\n\r", 105, {"$$$ Can't decode NFO:x 5\n\r"}},
      {"NFO:", 105, {"$$$ Can't decode NFO:"}},
      {"NFO:-99999999999 x\n\r", 105, {"$$$ Can't decode NFO:-99999999999 x\n\r"}},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// Four comma-separated integers a,b,c,d give "a." followed by b*10+c as an integer, then '_' for
// d=0 or the d-th letter; for example 4,4,1,2 gives "4.41b" and 5,0,0,0 gives "5.0_". Versions
// below 4.40, such as 4,3,9,0, are flagged as too old.
TEST_F(DecodeAnswersTest, AVersionAnswerIsLoggedAndChecked) {
  const CAnswerCase cases[] = {
      {"NFO:27 4,4,0,0\n\r", 105, {"$$$ Version: 4,4,0,0\n\r"}, "4.40_", false},
      {"NFO:27 4,4,0,1\n\r", 105, {"$$$ Version: 4,4,0,1\n\r"}, "4.40a", false},
      {"NFO:27 4,4,1,2\n\r", 105, {"$$$ Version: 4,4,1,2\n\r"}, "4.41b", false},
      {"NFO:27 5,0,0,0\n\r", 105, {"$$$ Version: 5,0,0,0\n\r"}, "5.0_", false},
      {"NFO:27 4,3,9,0\n\r", 105, {"$$$ Version: 4,3,9,0\n\r"}, "4.39_", true},
      {"NFO:27 4,3,9,26\n\r", 105, {"$$$ Version: 4,3,9,26\n\r"}, "4.39z", true},
      // No four integers: no version, so no check.
      {"NFO:27 4.4.0.0\n\r", 105, {"$$$ Version: 4.4.0.0\n\r"}, "", false},
      {"NFO:27 \n\r", 105, {"$$$ Version: \n\r"}, "", false},
      {"NFO:27\n\r", 105, {"$$$ Version"}, "", false},
      // Only the version answer is checked.
      {"NFO:28 4,3,9,0\n\r", 105, {"$$$ Printable Version: 4,3,9,0\n\r"}, "", false},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

// In French only the fallback texts change, while the table texts such as "Unknown runner" stay as
// they are.
TEST_F(DecodeAnswersTest, FallbackTextsFollowTheLanguage) {
  SetFrenchLanguage(true);
  const CAnswerCase cases[] = {
      {"ERR:7\n\r", 7, {"$$$ Status inconnu"}},
      {"ERR:202\n\r", 202, {"$$$ Unknown runner"}},
      {"NFO:9 x\n\r", 105, {"$$$ Commande inconnue: x\n\r"}},
  };
  for (const CAnswerCase& c : cases) ExpectAnswer(c);
}

}  // namespace
