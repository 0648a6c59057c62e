// Runner result records: what they show, add to the summary, log, append and speak.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Language.h"
#include "racelink/ResponseDecoder.h"

namespace {

// Raw strings keep the record's backslashes readable.
const std::string kKv04 = R"(kv04\1\12\2\11\123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\x\3)";
// Same runner layout as kKv06 but with a 0 overall rank, so the display shows sex and category,
// and a time of 00:00:00.
const std::string kKv05 =
    R"(kv05\2\21.1\FRA\0\0\0\77\MARTIN\Anne-Marie\F\V1F\VE\Club\00:00:00\res\0)";
const std::string kKv06 =
    R"(kv06\3\42.195\FRA\Marathon\14\3\2\5\DURAND\Marie\F\SEF\SE\Club\02:31:07\res\3)";
// kKv06's fields with "RES:1\a\b" in place of the tag, so both must decode the same way.
const std::string kRes1 =
    R"(RES:1\a\b\3\42.195\FRA\Marathon\14\3\2\5\DURAND\Marie\F\SEF\SE\Club\02:31:07\res\3)";

std::string Padded(const std::string& runner) {
  return runner + std::string(30 - runner.size(), ' ');
}

CSummaryItem Entry(const std::string& runner, int bib, const std::string& time,
                   const std::string& pass, const std::string& rank, int kind) {
  CSummaryItem item;
  item.runner = runner;
  item.bib = bib;
  item.time = time;
  item.pass = pass;
  item.rank = rank;
  item.kind = kind;
  return item;
}

// Compares field by field; an ASSERT in a helper returns only from the helper.
void ExpectSummary(const std::optional<CSummaryItem>& actual, const CSummaryItem& expected) {
  ASSERT_TRUE(actual.has_value());
  EXPECT_EQ(actual->runner, expected.runner);
  EXPECT_EQ(actual->bib, expected.bib);
  EXPECT_EQ(actual->time, expected.time);
  EXPECT_EQ(actual->pass, expected.pass);
  EXPECT_EQ(actual->rank, expected.rank);
  EXPECT_EQ(actual->kind, expected.kind);
}

struct CRecordCase {
  std::string text;
  int status;
  std::vector<std::string> logLines;
  CRunnerInfo info;
  CSummaryItem entry;
};

class DecodeRecordsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFrenchLanguage(false); }

  // Appends the usual "\n\r" and checks that a record never carries version information.
  static void ExpectRecord(const CRecordCase& c) {
    SCOPED_TRACE(c.text);
    CDecodeState state;
    const CDecodedResponse response = DecodeResponse(c.text + "\n\r", state);
    EXPECT_EQ(response.status, c.status);
    std::vector<CLogLine> expected;
    for (const std::string& line : c.logLines) expected.push_back({0, line});
    EXPECT_EQ(response.logLines, expected);
    EXPECT_EQ(response.runnerInfo, c.info);
    ExpectSummary(response.summaryEntry, c.entry);
    EXPECT_EQ(response.versionText, "");
    EXPECT_FALSE(response.korvanTooOld);
  }
};

// The display shows "First LAST" padded to 30 characters. Ordinal suffixes follow the last digit
// only, so 12, 11 and 2 give "12nd - 11st M - 2nd SEM". A time of 00:00:00 shows as eight blanks.
TEST_F(DecodeRecordsTest, EveryLayoutShowsTheRunnerAndAddsASummaryEntry) {
  const std::string durand = Padded("Marie DURAND");
  const CRecordCase cases[] = {
      {kKv04,
       3,
       {},
       {Padded("Jean DUPONT"), "01:02:03", "12nd - 11st M - 2nd SEM"},
       Entry(Padded("Jean DUPONT"), 123, "01:02:03", ".", "12nd - 11st M - 2nd SEM", 0)},
      {kKv05,
       0,
       {"------------------------ Runner time unchanged"},
       {Padded("Anne-Marie MARTIN"), "        ", "F - VE"},
       Entry(Padded("Anne-Marie MARTIN"), 77, "        ", "p2", "Runner time unchanged", 1)},
      {kKv06,
       3,
       {},
       {durand, "02:31:07", "14th - 2nd F - 3rd SEF"},
       Entry(durand, 5, "02:31:07", "p3", "14th - 2nd F - 3rd SEF", 0)},
      {kRes1,
       3,
       {},
       {durand, "02:31:07", "14th - 2nd F - 3rd SEF"},
       Entry(durand, 5, "02:31:07", "p3", "14th - 2nd F - 3rd SEF", 0)},
      // Empty tokens are allowed in "RES:1"; a status other than 3 shows as a status.
      {R"(RES:1\0\0\1\0\\\0\0\0\88\LEROY\Paul\M\SEM\SE\\01:00:00\\202)",
       202,
       {"------------------------ Unknown runner"},
       {Padded("Paul LEROY"), "01:00:00", "M - SE"},
       Entry(Padded("Paul LEROY"), 88, "01:00:00", ".", "Unknown runner", 1)},
      {R"(kv04\1\3\1\1\9\X\Y\F\SEF\SE\T\00:00:01\x\7)",
       7,
       {"------------------------ unknown status"},
       {Padded("Y X"), "00:00:01", "3rd - 1st F - 1st SEF"},
       Entry(Padded("Y X"), 9, "00:00:01", ".", "unknown status", 1)},
      // Fields after the status are not read; numbers may carry a sign and leading blanks.
      {kKv04 + R"(\extra\more)",
       3,
       {},
       {Padded("Jean DUPONT"), "01:02:03", "12nd - 11st M - 2nd SEM"},
       Entry(Padded("Jean DUPONT"), 123, "01:02:03", ".", "12nd - 11st M - 2nd SEM", 0)},
      {R"(kv04\1\ 12\2\11\-123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\x\+3)",
       3,
       {},
       {Padded("Jean DUPONT"), "01:02:03", "12nd - 11st M - 2nd SEM"},
       Entry(Padded("Jean DUPONT"), -123, "01:02:03", ".", "12nd - 11st M - 2nd SEM", 0)},
  };
  for (const CRecordCase& c : cases) ExpectRecord(c);
}

TEST_F(DecodeRecordsTest, RanksAreWrittenInTheLanguageOfTheProgram) {
  SetFrenchLanguage(true);
  const std::string line = R"(kv06\1\10\FRA\10 km\1\1\1\5\DURAND\Marie\F\SEF\SE\Club\00:40:00\r\3)";
  CDecodeState state;
  const CDecodedResponse response = DecodeResponse(line + "\n\r", state);
  ASSERT_TRUE(response.runnerInfo.has_value());
  // French ordinals write a first place as "1ère" at every level.
  EXPECT_EQ(response.runnerInfo->rank, "1ère - 1ère F - 1ère SEF");
  ExpectSummary(response.summaryEntry,
                Entry(Padded("Marie DURAND"), 5, "00:40:00", ".", "1ère - 1ère F - 1ère SEF", 0));
}

// Status -8 suppresses the display, summary, log and speech, even with voice and Scroll Lock on.
TEST_F(DecodeRecordsTest, AControlTimeChangesNothing) {
  for (const std::string& line :
       {std::string(R"(kv04\1\12\2\11\123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\x\-8)"),
        std::string(R"(RES:1\a\b\1\0\\\12\2\11\123\DUPONT\Jean\M\SEM\SE\Team A\01:02:03\\-8)")}) {
    SCOPED_TRACE(line);
    CDecodeState state{true, true, ""};
    CFieldList fields;
    const CDecodedResponse response = DecodeResponse(line + "\n\r", state, &fields);
    EXPECT_EQ(response.status, -8);
    EXPECT_TRUE(response.logLines.empty());
    EXPECT_FALSE(response.runnerInfo.has_value());
    EXPECT_FALSE(response.summaryEntry.has_value());
    EXPECT_EQ(response.speakText, "");
    EXPECT_EQ(state.lastSpokenName, "");
    // The identity of the runner is appended all the same.
    EXPECT_EQ(fields, (CFieldList{{"NUMBER", "123"},
                                  {"LASTNAME", "DUPONT"},
                                  {"FIRSTNAME", "Jean"},
                                  {"IFIRSTNAME", "J."},
                                  {"NATION", ""},
                                  {"TEAM", "Team A"},
                                  {"RACE", ""}}));
  }
}

TEST_F(DecodeRecordsTest, ARecordIsAppendedToTheFieldList) {
  // The distance 42.195 is appended as "42.2". The CLT fields hold ordinals and the SCLT fields
  // hold the raw ranks.
  const CFieldList kv06Fields = {
      {"NUMBER", "5"},    {"LASTNAME", "DURAND"}, {"FIRSTNAME", "Marie"}, {"IFIRSTNAME", "M."},
      {"NATION", "FRA"},  {"TEAM", "Club"},       {"RACE", "Marathon"},   {"PASS", "3"},
      {"DIST", "42.2"},   {"CLT-GAL", "14th"},    {"CLT-SEX", "2nd"},     {"CLT-CAT", "3rd"},
      {"SCLT-GAL", "14"}, {"SCLT-SEX", "2"},      {"SCLT-CAT", "3"},      {"SEX", "F"},
      {"SCAT", "SEF"},    {"CAT", "SE"},          {"TIME", "02:31:07"}};
  // With a zero overall rank there are no CLT fields, and SCLT-SEX and SCLT-CAT carry the sex and
  // category text. "Anne-Marie" gives the initials "A.M.".
  const CFieldList kv05Fields = {
      {"NUMBER", "77"},       {"LASTNAME", "MARTIN"}, {"FIRSTNAME", "Anne-Marie"},
      {"IFIRSTNAME", "A.M."}, {"NATION", "FRA"},      {"TEAM", "Club"},
      {"RACE", ""},           {"PASS", "2"},          {"DIST", "21.1"},
      {"SCLT-SEX", "F"},      {"SCLT-CAT", "VE"},     {"SEX", "F"},
      {"SCAT", "V1F"},        {"CAT", "VE"},          {"TIME", "        "}};
  const std::pair<std::string, CFieldList> cases[] = {
      {kKv06, kv06Fields}, {kRes1, kv06Fields}, {kKv05, kv05Fields}};
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    CDecodeState state;
    CFieldList fields;
    DecodeResponse(line + "\n\r", state, &fields);
    EXPECT_EQ(fields, expected);
  }
  // An undecodable record appends nothing.
  CDecodeState state;
  CFieldList fields;
  DecodeResponse(R"(kv04\1\12)"
                 "\n\r",
                 state, &fields);
  EXPECT_TRUE(fields.empty());
}

// The spoken text is "First  LAST" with two blanks, trimmed at its ends. It is spoken only when
// voice and Scroll Lock are both on and the name differs from the last one spoken, and it then
// replaces that name. An empty name is never spoken and leaves the previous name in place.
TEST_F(DecodeRecordsTest, ARunnerIsSpokenOnceWhileTheVoiceAndScrollLockAreOn) {
  const std::string jean = kKv04 + "\n\r";
  const std::string anne = kKv05 + "\n\r";  // status 0: shown, so spoken too
  struct CCase {
    const char* name;
    CDecodeState before;
    std::string text;
    std::string spoken;
    std::string lastAfter;
  };
  const CCase cases[] = {
      {"first runner", {true, true, ""}, jean, "Jean  DUPONT", "Jean  DUPONT"},
      {"same runner again", {true, true, "Jean  DUPONT"}, jean, "", "Jean  DUPONT"},
      {"another runner",
       {true, true, "Jean  DUPONT"},
       anne,
       "Anne-Marie  MARTIN",
       "Anne-Marie  MARTIN"},
      {"no voice", {false, true, ""}, jean, "", ""},
      {"Scroll Lock off", {true, false, "x"}, jean, "", "x"},
      {"blanks trimmed",
       {true, true, ""},
       R"(RES:1\a\b\1\0\\\0\0\0\1\ DUPONT \\M\SEM\SE\\01:00:00\\3)"
       "\n\r",
       "DUPONT",
       "DUPONT"},
      {"no name",
       {true, true, "x"},
       R"(RES:1\a\b\1\0\\\0\0\0\1\\\M\SEM\SE\\01:00:00\\3)"
       "\n\r",
       "",
       "x"},
      {"an answer", {true, true, "x"}, "ERR:202\n\r", "", "x"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDecodeState state = c.before;
    const CDecodedResponse response = DecodeResponse(c.text, state);
    EXPECT_EQ(response.speakText, c.spoken);
    EXPECT_EQ(state.lastSpokenName, c.lastAfter);
    // Decoding updates only the last spoken name and never changes the voice or Scroll Lock flags.
    EXPECT_EQ(state.voiceExists, c.before.voiceExists);
    EXPECT_EQ(state.scrollLockOn, c.before.scrollLockOn);
  }
}

}  // namespace
