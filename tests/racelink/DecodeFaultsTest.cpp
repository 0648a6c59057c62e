// Answers that are too long, too short, too wide or not answers at all, and the log lines
// that the decoding writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "base/Log.h"
#include "racelink/ResponseDecoder.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;

// A whole kv06 record: index 1 is the pass, 3 the nation, 4 the race, 9 and 10 the names, 11 to 13
// sex, sub-category and category, 14 the team, 15 the time, 16 the reserved text and 17 the
// status.
const std::vector<std::string> kKv06Fields = {"kv06", "3",  "42.195", "FRA",      "Marathon", "14",
                                              "3",    "2",  "5",      "DURAND",   "Marie",    "F",
                                              "SEF",  "SE", "Club",   "02:31:07", "res",      "3"};

// Joins fields from the first index onward with single backslashes, leaving no separator at either
// end.
std::string Join(const std::vector<std::string>& fields, std::size_t first = 0) {
  std::string line;
  for (std::size_t i = first; i < fields.size(); ++i) {
    if (i > first) line += '\\';
    line += fields[i];
  }
  return line;
}

// The kv06 record, and the same record as "RES:1".
std::vector<std::string> BothForms(const std::vector<std::string>& fields) {
  // The "RES:1" form drops the kv06 tag and puts two extra tokens, "a" and "b", in its place.
  return {Join(fields) + "\n\r", "RES:1\\a\\b\\" + Join(fields, 1) + "\n\r"};
}

// Returns the first matching value. A missing key records a failure but returns empty, so the test
// goes on.
std::string FieldValue(const CFieldList& fields, const std::string& key) {
  for (const auto& [k, value] : fields) {
    if (k == key) return value;
  }
  ADD_FAILURE() << "no field " << key;
  return {};
}

// Pads the runner text to the 30-character column that the decoder is expected to produce.
std::string Padded(const std::string& runner) {
  return runner + std::string(30 - runner.size(), ' ');
}

class DecodeFaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFrenchLanguage(false); }

  // An undecodable record returns -20 and logs the field count as "ret". It shows
  // "Decoding"/"Error", adds no summary, appends nothing and, although voice and Scroll Lock are
  // on, speaks nothing, leaving "x" in place.
  static void ExpectUndecodedRecord(const std::string& text, int kv06Count) {
    SCOPED_TRACE(text);
    CDecodeState state{true, true, "x"};
    CFieldList fields;
    const CDecodedResponse response = DecodeResponse(text, state, &fields);
    EXPECT_EQ(response.status, -20);
    const std::vector<CLogLine> expected = {
        {0, "Error decoding response: (ret=" + std::to_string(kv06Count) + ")"}};
    EXPECT_EQ(response.logLines, expected);
    EXPECT_EQ(response.runnerInfo, (CRunnerInfo{"Decoding", "Error", ""}));
    EXPECT_FALSE(response.summaryEntry.has_value());
    EXPECT_EQ(response.speakText, "");
    EXPECT_EQ(state.lastSpokenName, "x");
    EXPECT_TRUE(fields.empty());
  }
};

TEST_F(DecodeFaultsTest, AnAnswerLongerThanItsBufferIsCutThere) {
  CDecodeState state;
  // The cut drops the original line end, yet the logged text still ends with "\n\r".
  const CDecodedResponse info = DecodeResponse("NFO:5 " + std::string(3000, 'x') + "\n\r", state);
  ASSERT_EQ(info.logLines.size(), 1u);
  // "NFO:5 " and 2041 bytes make the 2047 of the line.
  EXPECT_EQ(info.logLines[0].text, "$$$ Competition name: " + std::string(2041, 'x') + "\n\r");

  // "ERR:abc" is 7 bytes, and 2040 more reach the 2047-byte cut.
  const CDecodedResponse error = DecodeResponse("ERR:abc" + std::string(5000, 'y'), state);
  ASSERT_EQ(error.logLines.size(), 1u);
  EXPECT_EQ(error.logLines[0].text, "$$$ Can't decode ERR:abc" + std::string(2040, 'y'));

  // A tagged record whose status lies past the cut no longer reads whole.
  std::vector<std::string> fields = kKv06Fields;
  // A 2100-byte team pushes the status past the cut, so the tagged form stops with 15 fields read.
  fields[14] = std::string(2100, 'T');
  ExpectUndecodedRecord(BothForms(fields)[0], 15);

  // A "RES:1" record reads what the cut left: no time, no status.
  CFieldList list;
  // From the "RES:1" form, the team is kept at 255 bytes, the time is empty and the status reads
  // as 0.
  const CDecodedResponse res1 = DecodeResponse(BothForms(fields)[1], state, &list);
  EXPECT_EQ(res1.status, 0);
  EXPECT_EQ(FieldValue(list, "TEAM"), std::string(255, 'T'));
  EXPECT_EQ(FieldValue(list, "TIME"), "");
  ASSERT_TRUE(res1.summaryEntry.has_value());
  EXPECT_EQ(res1.summaryEntry->rank, "Runner time unchanged");
}

// Each case makes one field 40 bytes too long; the record still decodes with status 3, and the
// field keeps exactly its width in both forms.
TEST_F(DecodeFaultsTest, TextFieldsLongerThanTheirWidthsAreCut) {
  const struct {
    std::size_t index;
    const char* key;
    std::size_t width;
  } cases[] = {
      {3, "NATION", 255},     {4, "RACE", 255},  {9, "LASTNAME", 255},
      {10, "FIRSTNAME", 255}, {11, "SEX", 19},   {12, "SCAT", 19},
      {13, "CAT", 49},        {14, "TEAM", 255}, {15, "TIME", 255},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fields = kKv06Fields;
    fields[c.index] = std::string(c.width + 40, 'w');
    for (const std::string& text : BothForms(fields)) {
      SCOPED_TRACE(text);
      CDecodeState state;
      CFieldList list;
      EXPECT_EQ(DecodeResponse(text, state, &list).status, 3);
      EXPECT_EQ(FieldValue(list, c.key), std::string(c.width, 'w'));
    }
  }
  // A field exactly as wide as allowed stays whole; a cut never splits a character.
  std::vector<std::string> fields = kKv06Fields;
  fields[11] = std::string(19, 's');
  // "é" takes two bytes in UTF-8, so 18 + 2 = 20 exceeds the width of 19, and the whole character
  // is dropped rather than split.
  fields[12] = std::string(18, 'c') + "é";
  fields[16] = std::string(500, 'r');  // the reserved text is read and ignored
  for (const std::string& text : BothForms(fields)) {
    SCOPED_TRACE(text);
    CDecodeState state;
    CFieldList list;
    EXPECT_EQ(DecodeResponse(text, state, &list).status, 3);
    EXPECT_EQ(FieldValue(list, "SEX"), std::string(19, 's'));
    EXPECT_EQ(FieldValue(list, "SCAT"), std::string(18, 'c'));
  }
}

// A status of 3 gives kind 0 and no log line; any other status gives kind 1 and logs its text. A
// zero overall rank shows "sex - category" instead of ordinals, which is " - " when both are
// empty. A pass of 1 shows as ".", and any other pass shows as "p" followed by the number.
TEST_F(DecodeFaultsTest, AShortRes1RecordReadsTheMissingTokensAsEmptyOrZero) {
  const std::string blank = std::string(30, ' ');
  const struct {
    std::string text;
    int status;
    CRunnerInfo info;
    CSummaryItem entry;
  } cases[] = {
      {"RES:1\n\r", 0, {blank, "", " - "}, {blank, 0, "", "p0", "Runner time unchanged", 1}},
      {"RES:1", 0, {blank, "", " - "}, {blank, 0, "", "p0", "Runner time unchanged", 1}},
      {"RES:1\\a\n\r", 0, {blank, "", " - "}, {blank, 0, "", "p0", "Runner time unchanged", 1}},
      // The line end does not become part of the last token read.
      {R"(RES:1\a\b\2\10.5\FRA\Race\4\2\1\77\DUPONT)"
       "\r\n\r",
       0,
       {Padded(" DUPONT"), "", "4th - 1st  - 2nd "},
       {Padded(" DUPONT"), 77, "", "p2", "Runner time unchanged", 1}},
      // Numbers that do not read are 0; a leading number is read.
      {R"(RES:1\a\b\x\y\FRA\Race\abc\\ 7z\--1\DUPONT\Jean\M\SEM\SE\Club\01:00:00\r\3x)"
       "\n\r",
       3,
       {Padded("Jean DUPONT"), "01:00:00", "M - SE"},
       {Padded("Jean DUPONT"), 0, "01:00:00", "p0", "M - SE", 0}},
      {R"(RES:1\a\b\1\0\FRA\Race\1\1\1\5\A\B\M\SEM\SE\Club\01:00:00\r\99999999999)"
       "\n\r",
       0,
       {Padded("B A"), "01:00:00", "1st - 1st M - 1st SEM"},
       {Padded("B A"), 5, "01:00:00", ".", "Runner time unchanged", 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CDecodeState state;
    const CDecodedResponse response = DecodeResponse(c.text, state);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.runnerInfo, c.info);
    ASSERT_TRUE(response.summaryEntry.has_value());
    EXPECT_EQ(response.summaryEntry->runner, c.entry.runner);
    EXPECT_EQ(response.summaryEntry->bib, c.entry.bib);
    EXPECT_EQ(response.summaryEntry->time, c.entry.time);
    EXPECT_EQ(response.summaryEntry->pass, c.entry.pass);
    EXPECT_EQ(response.summaryEntry->rank, c.entry.rank);
    EXPECT_EQ(response.summaryEntry->kind, c.entry.kind);
    // The status line is 24 dashes followed by the same text that the summary entry shows as its
    // rank.
    const std::vector<CLogLine> statusLine = {{0, "------------------------ " + c.entry.rank}};
    EXPECT_EQ(response.logLines, c.status == 3 ? std::vector<CLogLine>{} : statusLine);
  }
}

TEST_F(DecodeFaultsTest, LinesThatMatchNoLayoutShowTheDecodingError) {
  const std::pair<std::string, int> cases[] = {
      {"hello\n\r", 1},
      {"\x01\x02\xff\xfe\n\r", 1},
      {"\n\r", 1},
      {"\\\\\n\r", 0},
      {"", 0},
      {"\0kv04\n\r"s, 1},  // the text ends at the zero: only the line end is left
      {"err:5\n\r", 1},
      {"RES:2\\a\\b\n\r", 1},
      {R"(kv06\1\x)"
       "\n\r",
       2},
      {R"(kv06\3\42.195\\Marathon\14\3\2\5\DURAND\Marie\F\SEF\SE\Club\02:31:07\res\3)"
       "\n\r",
       3},
      // Fourteen fields of kv04, counted by the kv06 attempt.
      {R"(kv04\1\12\2\11\123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\x)"
       "\n\r",
       6},
      {R"(kv04\1\99999999999\2\11\123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\x\3)"
       "\n\r",
       6},
      // Seventeen fields under the kv06 tag, and a whole record under an unknown tag.
      {R"(kv06\2\21.1\FRA\0\0\0\77\MARTIN\Anne-Marie\F\V1F\VE\Club\00:00:00\res\0)"
       "\n\r",
       8},
      {R"(kv07\3\42.195\FRA\Marathon\14\3\2\5\DURAND\Marie\F\SEF\SE\Club\02:31:07\res\3)"
       "\n\r",
       18},
      {R"(kv04\1\12\2\11\123\DUPONT\\M\SEM\SE\Team A\01:02:03\x\3)"
       "\n\r",
       6},
  };
  for (const auto& [text, count] : cases) ExpectUndecodedRecord(text, count);
}

// Goes past the decoded lines to the log file itself: line ends are written as <LF><CR>, the ping
// adds nothing, and the final line follows the language set just before it.
TEST_F(DecodeFaultsTest, TheDecodingWritesItsLinesToTheLog) {
  CDataDirScope data;
  AttachLogWindow(nullptr);
  SetCurrentLogLevel(0);  // every line of the decoding is at level 0
  CDecodeState state;
  LogDecodedResponse(DecodeResponse("NFO:5 Marathon 2024\n\r", state));
  LogDecodedResponse(DecodeResponse("NFO:20 \n\r", state));
  // Status -5 is not 3, so it logs its text.
  LogDecodedResponse(DecodeResponse(R"(kv04\1\3\1\1\9\X\Y\F\SEF\SE\T\00:00:01\x\-5)"
                                    "\n\r",
                                    state));
  SetFrenchLanguage(true);
  LogDecodedResponse(DecodeResponse("garbage\n\r", state));
  EXPECT_THAT(LogFileMessages(), ElementsAre("$$$ Competition name: Marathon 2024<LF><CR>",
                                             "------------------------ Unknown runner",
                                             "Erreur décodage réponse: (ret=1)"));
  SetCurrentLogLevel(50);
}

}  // namespace
