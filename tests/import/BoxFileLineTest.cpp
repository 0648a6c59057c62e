/*
 * Checks how a single line of a box file is classified as a detection, a marker or invalid. A
 * detection line needs at least six ';'-separated fields: a chip, a real date, and a time that has
 * a fraction. A marker line is a fixed prefix followed by fourteen digits of date and time, with
 * optional text. A helper that trims line ends is checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/BoxFileLine.h"

namespace {

// The expected result for one line. Chip, date and time are compared only for detection lines.
struct LineCase {
  const char* line;
  EBoxFileLine kind;
  const char* chip;
  int day, month, year;
  int32_t seconds;
  int millis;
};

TEST(ReadBoxFileLine, DetectionLinesNeedSixFieldsARealDayAndAFraction) {
  // 10:15:30 gives 36930 seconds. The fraction keeps its first three digits as milliseconds, so
  // "1234567" gives 123 and a lone "5" gives 5, not 500. Blanks before the time, text after it and
  // extra fields are accepted. 29 February passes in 2028 but not in 2026.
  const LineCase cases[] = {
      {"058001;12/06/2026 10:15:30.250;1;2;3;4", EBoxFileLine::kDetection, "058001", 12, 6, 2026,
       36930, 250},
      {"A1;12/06/2026 10:15:30.250;;;;", EBoxFileLine::kDetection, "A1", 12, 6, 2026, 36930, 250},
      {"A1;12/06/2026   10:15:30.250 extra;;;;;more;fields", EBoxFileLine::kDetection, "A1", 12, 6,
       2026, 36930, 250},
      {"A1;12/06/2026 10:15:30.1234567;;;;", EBoxFileLine::kDetection, "A1", 12, 6, 2026, 36930,
       123},
      {"A1;12/06/2026 10:15:30.5;;;;", EBoxFileLine::kDetection, "A1", 12, 6, 2026, 36930, 5},
      {"A1;29/02/2028 00:00:00.000;;;;", EBoxFileLine::kDetection, "A1", 29, 2, 2028, 0, 0},
      // Not detection lines.
      {"A1;12/06/2026 10:15:30.250;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;31/02/2026 10:15:30.250;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;29/02/2026 10:15:30.250;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;12/06/2026 10:15:30;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;12/06/2026 24:00:00.000;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;12/06/2026 10:60:00.000;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;12-06-2026;10:15:30.250;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;ab/cd/efgh 10:15:30.250;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"A1;12/06/2026 1x:15:30.250;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"abc", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
      {"\x01\xff\xfe;\x80;;;;", EBoxFileLine::kInvalid, "", 0, 0, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    const CBoxFileLine line = ReadBoxFileLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    // The fields are compared only when both the expected and the actual kind are detection, so a
    // wrong kind fails once rather than on every field.
    if (c.kind != EBoxFileLine::kDetection || line.kind != c.kind) continue;
    EXPECT_EQ(line.chip, c.chip) << c.line;
    EXPECT_EQ(line.day, c.day) << c.line;
    EXPECT_EQ(line.month, c.month) << c.line;
    EXPECT_EQ(line.year, c.year) << c.line;
    EXPECT_EQ(line.timeOfDay.Seconds(), c.seconds) << c.line;
    EXPECT_EQ(line.timeOfDay.Millis(), c.millis) << c.line;
  }
}

TEST(ReadBoxFileLine, MarkerLinesGiveDateTimeAndText) {
  const CBoxFileLine marker = ReadBoxFileLine("GMark-20260612143000 Start wave 2");
  ASSERT_EQ(marker.kind, EBoxFileLine::kMarker);
  EXPECT_EQ(marker.markerDate, "20260612");
  EXPECT_EQ(marker.markerTime, "143000");
  EXPECT_EQ(marker.markerText, "Start wave 2");
  // 14:30:00 gives 14*3600 + 30*60 = 52200 seconds.
  EXPECT_EQ(marker.markerSeconds, 14 * 3600 + 30 * 60);
  EXPECT_EQ(ReadBoxFileLine("GMark-20260612143000").markerText, "");
  // Fewer than fourteen digits, or a letter among them, makes the line invalid. A marker with no
  // text gives an empty text.
  EXPECT_EQ(ReadBoxFileLine("GMark-2026").kind, EBoxFileLine::kInvalid);
  EXPECT_EQ(ReadBoxFileLine("GMark-2026061214x000 Start").kind, EBoxFileLine::kInvalid);
}

TEST(TrimLineEnd, DropsLineEndsAndTrailingBlanks) {
  // Spaces, tabs, CR and LF at the end are all dropped. A line made only of these becomes empty.
  EXPECT_EQ(TrimLineEnd("a;b \r\n"), "a;b");
  EXPECT_EQ(TrimLineEnd("a;b\n"), "a;b");
  EXPECT_EQ(TrimLineEnd(" \t\r"), "");
}

}  // namespace
