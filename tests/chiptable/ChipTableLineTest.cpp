#include <gtest/gtest.h>

#include <string>

#include "chiptable/ChipTableLine.h"

namespace {

using namespace std::string_literals;

struct CLineCase {
  std::string line;
  bool isRow;
  std::string chip;
  int32_t bib;
};

TEST(ChipTableLine, LinesGiveTheirRows) {
  const std::string chip63(63, 'C');
  const std::string token300(300, 'T');
  const CLineCase cases[] = {
      {"123 04A1B2\n", true, "04A1B2", 123},
      {"04A1B2 123\n", true, "04A1B2", 123},
      {"500 600\n", true, "600", 500},  // both numbers: the first is the bib
      {"ABC DEF\n", false, "", 0},
      {"123; 04A1B2\n", true, "04A1B2", 123},
      {"04A1B2;123\n", true, "04A1B2", 123},
      {"  04A1B2;123  \n", true, "04A1B2", 123},
      {"\"123\" 04A1B2\n", true, "04A1B2", 123},
      {"123,0 04A1B2\n", true, "04A1B2", 123},
      {"123\t04A1B2\n", true, "04A1B2", 123},
      {"123 04A1B2\r\n", true, "04A1B2", 123},
      {"04A1B2;123\r\n", true, "04A1B2", 123},
      {"\t 123   04A1B2  more tokens 7\n", true, "04A1B2", 123},  // the rest is ignored
      {"\"04A1B2\" 123\n", true, "\"04A1B2\"", 123},              // the chip is kept as read
      {"04A1B2; 123\n", true, "04A1B2;", 123},
      {"007 X\n", true, "X", 7},
      {"12.5 X\n", true, "X", 12},
      {"2147483647 X\n", true, "X", 2147483647},
      {"2147483648 X\n", false, "", 0},  // does not fit a bib
      {"-5 X\n", false, "", 0},
      {"123 " + chip63 + "\n", true, chip63, 123},
      {"123 " + chip63 + "C\n", false, "", 0},  // a longer chip is refused, not cut
      {"123;\n", false, "", 0},
      {";123\n", false, "", 0},
      {"04A1B2;\n", false, "", 0},
      {"123\n", false, "", 0},
      {"04A1B2;123 extra\n", false, "", 0},  // two blank-separated tokens, neither a bib
      {"\n", false, "", 0},
      {"", false, "", 0},
      {"\"\" X\n", false, "", 0},
      // A token over 255 characters fails the blank form; the semicolon form may still give
      // the row.
      {"X;12 " + token300 + "\n", true, "X", 12},
      {"12 " + token300 + "\n", false, "", 0},
      {token300 + ";12\n", false, "", 0},
      // The line ends at its first NUL byte.
      {"123 AB\0CD\n"s, true, "AB", 123},
      {"\0 123 X\n"s, false, "", 0},
      {"123\0 X\n"s, false, "", 0},
  };
  for (const CLineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line \"" << c.line << "\"");
    std::string_view chip = "untouched";
    int32_t bib = -99;
    ASSERT_EQ(ParseChipTableLine(c.line, chip, bib), c.isRow);
    if (c.isRow) {
      EXPECT_EQ(chip, c.chip);
      EXPECT_EQ(bib, c.bib);
    } else {
      EXPECT_EQ(chip, "untouched");
      EXPECT_EQ(bib, -99);
    }
  }
}

TEST(ChipTableLine, BibTokens) {
  struct CBibCase {
    std::string token;
    bool isBib;
    int32_t bib;
  };
  const CBibCase cases[] = {
      {"123", true, 123},
      {"\"123\"", true, 123},
      {"\"\"123\"\"", true, 123},
      {"123;", true, 123},
      {"123,0", true, 123},
      {"1.5", true, 1},
      {"12;3", true, 12},
      {"1,2.3", true, 1},    // cut at the last ',' first
      {"1.2,3", true, 1},    // then at the last '.'
      {"1;2.3,4", true, 1},  // then at the last ';'
      {"0", true, 0},
      {"000000000000000000000000042", true, 42},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"\"12\";", false, 0},  // the quote before the ';' stays
      {"\"\"", false, 0},
      {";", false, 0},
      {",5", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"+12", false, 0},
      {"-12", false, 0},
      {" 12", false, 0},
      {"0x1F", false, 0},
  };
  for (const CBibCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "token \"" << c.token << "\"");
    int32_t bib = -99;
    ASSERT_EQ(ReadBibToken(c.token, bib), c.isBib);
    EXPECT_EQ(bib, c.isBib ? c.bib : -99);
  }
}

}  // namespace
