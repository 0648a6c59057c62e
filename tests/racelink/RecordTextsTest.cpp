// How a runner result reads: ordinals, initials, and the display texts of a record.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/Language.h"
#include "racelink/RecordTexts.h"

namespace {

class RecordTextsTest : public ::testing::Test {
 protected:
  // Resets the language even when a test fails midway, so French never carries into the next test.
  void TearDown() override { SetFrenchLanguage(false); }
};

TEST_F(RecordTextsTest, EnglishOrdinalsFollowTheLastDigitOnly) {
  // The suffix depends only on the last decimal digit: 11 gives "11st" and -12 gives "-12nd"; 0
  // gives "?th", and INT_MIN, ending in 8, gives "th".
  const std::pair<int, const char*> cases[] = {
      {0, "?th"},     {1, "1st"},   {2, "2nd"},     {3, "3rd"},
      {4, "4th"},     {9, "9th"},   {10, "10th"},   {11, "11st"},
      {12, "12nd"},   {13, "13rd"}, {14, "14th"},   {21, "21st"},
      {102, "102nd"}, {-1, "-1st"}, {-12, "-12nd"}, {INT_MIN, "-2147483648th"},
  };
  for (const auto& [rank, text] : cases) {
    EXPECT_EQ(OrdinalText(rank, "F"), text) << rank;
    EXPECT_EQ(OrdinalText(rank, "M"), text) << rank;
  }
}

TEST_F(RecordTextsTest, FrenchOrdinalsTakeTheSexForTheFirstOnly) {
  SetFrenchLanguage(true);
  // Only rank 1 changes with the sex: "M" gives "1er", "F" and "Femme" give "1ère", and anything
  // else, lowercase "f" and empty included, gives "1ème".
  const struct {
    int rank;
    const char* sex;
    const char* text;
  } cases[] = {
      {0, "F", "?ème"},   {1, "F", "1ère"},   {1, "Femme", "1ère"}, {1, "M", "1er"},
      {1, "", "1ème"},    {1, "f", "1ème"},   {1, "X", "1ème"},     {2, "F", "2ème"},
      {11, "M", "11ème"}, {21, "F", "21ème"}, {-1, "M", "-1ème"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrdinalText(c.rank, c.sex), c.text) << c.rank << c.sex;
}

TEST_F(RecordTextsTest, InitialsTakeTheFirstCharacterOfEveryWord) {
  // Hyphens, blanks and periods separate words but an apostrophe does not, so "o'neil" gives only
  // "O."; a name of separators alone gives an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"jean-pierre", "J.P."},
      {"Marie", "M."},
      {"anne marie", "A.M."},
      {"j.-p.", "J.P."},
      {"  paul   henri ", "P.H."},
      {"o'neil", "O."},
      {"élodie", "é."},       // a whole character; only ASCII letters change case
      {"\xe9lise", "\xe9."},  // a byte that starts no UTF-8 character is taken alone
      {"--. ", ""},
      {"", ""},
  };
  for (const auto& [name, initials] : cases) EXPECT_EQ(FirstNameInitials(name), initials) << name;
}

// Baseline record each test changes from; ranks 12, 11 and 2 show the ordinal rule on overall, sex
// and category rank.
CRunnerRecord Record() {
  CRunnerRecord record;
  record.firstName = "Jean";
  record.lastName = "DUPONT";
  record.passNumber = 1;
  record.time = "01:02:03";
  record.overallRank = 12;
  record.categoryRank = 2;
  record.sexRank = 11;
  record.sex = "M";
  record.subCategory = "SEM";
  record.category = "SE";
  return record;
}

TEST_F(RecordTextsTest, DisplayTextsOfARecord) {
  CRunnerRecord record = Record();
  // The name is padded with blanks to a fixed width but never cut, as the 41-character name below
  // shows.
  EXPECT_EQ(RunnerText(record), "Jean DUPONT                   ");
  EXPECT_EQ(TimeText(record), "01:02:03");
  // Pass 1 reads as a single period; any other pass, 0 included, as "p" and its number.
  EXPECT_EQ(PassText(record), ".");
  // Reads as overall ordinal, sex ordinal with the sex, then category ordinal with the
  // subcategory.
  EXPECT_EQ(RankText(record), "12nd - 11st M - 2nd SEM");

  record.firstName = std::string(20, 'f');
  record.lastName = std::string(20, 'l');
  EXPECT_EQ(RunnerText(record), std::string(20, 'f') + " " + std::string(20, 'l'));  // not cut
  record.time = "00:00:00";
  // A zero time reads as eight blanks, the width of the time; an empty time stays empty.
  EXPECT_EQ(TimeText(record), "        ");
  record.time = "";
  EXPECT_EQ(TimeText(record), "");
  record.passNumber = 3;
  EXPECT_EQ(PassText(record), "p3");
  record.passNumber = 0;
  EXPECT_EQ(PassText(record), "p0");
  record.overallRank = 0;
  // With no overall rank, only the sex and the category, not the subcategory, are shown.
  EXPECT_EQ(RankText(record), "M - SE");

  SetFrenchLanguage(true);
  record = Record();
  record.overallRank = 1;
  record.sexRank = 1;
  EXPECT_EQ(RankText(record), "1er - 1er M - 2ème SEM");
}

TEST_F(RecordTextsTest, FieldListOfARankedRecord) {
  CRunnerRecord record = Record();
  record.bib = 123;
  record.firstName = "jean-pierre";
  record.nation = "FRA";
  record.team = "AC Lyon";
  record.race = "10 km";
  record.passNumber = 2;
  record.distance = 42.195;
  record.overallRank = 14;
  record.sexRank = 2;
  record.categoryRank = 3;
  // Fields are appended after those already there, never replacing them.
  CFieldList fields{{"before", "kept"}};
  AppendIdentityFields(record, fields);
  AppendResultFields(record, fields);
  // Identity fields come first, then the result fields; CLT-* hold ordinals and SCLT-* plain
  // ranks, and the distance 42.195 reads "42.2".
  EXPECT_EQ(fields, (CFieldList{{"before", "kept"},     {"NUMBER", "123"},
                                {"LASTNAME", "DUPONT"}, {"FIRSTNAME", "jean-pierre"},
                                {"IFIRSTNAME", "J.P."}, {"NATION", "FRA"},
                                {"TEAM", "AC Lyon"},    {"RACE", "10 km"},
                                {"PASS", "2"},          {"DIST", "42.2"},
                                {"CLT-GAL", "14th"},    {"CLT-SEX", "2nd"},
                                {"CLT-CAT", "3rd"},     {"SCLT-GAL", "14"},
                                {"SCLT-SEX", "2"},      {"SCLT-CAT", "3"},
                                {"SEX", "M"},           {"SCAT", "SEM"},
                                {"CAT", "SE"},          {"TIME", "01:02:03"}}));
}

TEST_F(RecordTextsTest, FieldListOfAnUnrankedRecord) {
  CRunnerRecord record = Record();
  record.overallRank = 0;
  record.time = "00:00:00";
  record.distance = 0;
  CFieldList fields;
  AppendResultFields(record, fields);
  // Unranked: no CLT-* fields, and SCLT-SEX and SCLT-CAT carry the sex and category instead of
  // ranks.
  EXPECT_EQ(fields, (CFieldList{{"PASS", "1"},
                                {"DIST", "0.0"},
                                {"SCLT-SEX", "M"},
                                {"SCLT-CAT", "SE"},
                                {"SEX", "M"},
                                {"SCAT", "SEM"},
                                {"CAT", "SE"},
                                {"TIME", "        "}}));
}

TEST_F(RecordTextsTest, DistanceReadsWithOneDecimalAsPrintfRoundsIt) {
  // Rounding works on the stored double: 0.25 is exact and ties to "0.2", while 0.35 is stored
  // just below and reads "0.3".
  const std::pair<double, const char*> cases[] = {
      {0.05, "0.1"},   {0.25, "0.2"},     {0.35, "0.3"},
      {-1.25, "-1.2"}, {21.0975, "21.1"}, {1e20, "100000000000000000000.0"},
  };
  for (const auto& [distance, text] : cases) {
    CRunnerRecord record;
    record.distance = distance;
    CFieldList fields;
    AppendResultFields(record, fields);
    ASSERT_GE(fields.size(), 2u);
    // PASS comes first among the result fields, so DIST sits at index 1.
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"DIST", text}));
  }
}

}  // namespace
