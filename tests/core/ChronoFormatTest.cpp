// CChrono formatting of times of day and durations.

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "core/Chrono.h"

namespace {

// Seconds from hours, minutes and seconds; Hms(1, 2, 3) = (60 + 2) * 60 + 3 = 3723.
constexpr int32_t Hms(int32_t h, int32_t m, int32_t s) {
  return (h * 60 + m) * 60 + s;
}

// One value with the expected text of each of the five formats; the name labels the case in test
// names and failure messages.
struct FormatCase {
  const char* name;
  CChrono value;
  const char* format;
  const char* seconds;
  const char* rounded;
  const char* roundedDays;
  const char* compact;
};

// Failure messages name the case.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class ChronoFormat : public ::testing::TestWithParam<FormatCase> {};

// Each case checks all five formats of one value, so a change to one format shows up across every
// case.
TEST_P(ChronoFormat, AllDurationFormats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(c.value.Format(), c.format);
  EXPECT_EQ(c.value.FormatSeconds(), c.seconds);
  EXPECT_EQ(c.value.FormatRounded(), c.rounded);
  EXPECT_EQ(c.value.FormatRoundedDays(), c.roundedDays);
  EXPECT_EQ(c.value.FormatCompact(), c.compact);
}

// The lambda gives each instance its case name, so names must stay unique and usable as test
// names. The tables show that FormatRounded rounds any fraction up (00:00:00.005 gives 00:00:01),
// that FormatRoundedDays moves whole multiples of 24 hours into a "+Nh" prefix (100:00:00 gives
// "+96h 04:00:00"), and that FormatCompact prints the rounded hhmmss without leading zeros
// (00:05:07 gives "507").
INSTANTIATE_TEST_SUITE_P(
    Table, ChronoFormat,
    ::testing::Values(
        // name, value, Format, FormatSeconds, FormatRounded, FormatRoundedDays, FormatCompact
        FormatCase{"Unset", CChrono(), "00:00:00.00", "00:00:00", "00:00:00", "00:00:00", ""},
        FormatCase{"Plain", CChrono(Hms(12, 34, 56), 780), "12:34:56.78", "12:34:56", "12:34:57",
                   "12:34:57", "123457"},
        FormatCase{"WholeSecond", CChrono(Hms(10, 0, 0), 0), "10:00:00.00", "10:00:00", "10:00:00",
                   "10:00:00", "100000"},
        // 23:59:59.010: rounding carries into the hours.
        FormatCase{"RoundingCarry", CChrono(Hms(23, 59, 59), 10), "23:59:59.01", "23:59:59",
                   "24:00:00", "+24h 00:00:00", "240000"},
        FormatCase{"RoundingCarryDays", CChrono(Hms(23, 59, 59), 500), "23:59:59.50", "23:59:59",
                   "24:00:00", "+24h 00:00:00", "240000"},
        FormatCase{"RoundingCarryMinute", CChrono(Hms(0, 0, 59), 1), "00:00:59.00", "00:00:59",
                   "00:01:00", "00:01:00", "100"},
        FormatCase{"RoundingCarryHour", CChrono(Hms(0, 59, 59), 999), "00:59:59.99", "00:59:59",
                   "01:00:00", "01:00:00", "10000"},
        // Milliseconds print as hundredths (integer division).
        FormatCase{"MillisBelowHundredth", CChrono(0, 5), "00:00:00.00", "00:00:00", "00:00:01",
                   "00:00:01", "1"},
        FormatCase{"TenMillis", CChrono(0, 10), "00:00:00.01", "00:00:00", "00:00:01", "00:00:01",
                   "1"},
        FormatCase{"CompactLeadingZeros", CChrono(Hms(0, 5, 7), 0), "00:05:07.00", "00:05:07",
                   "00:05:07", "00:05:07", "507"},
        FormatCase{"CompactLogica", CChrono(Hms(1, 2, 3), 400), "01:02:03.40", "01:02:03",
                   "01:02:04", "01:02:04", "10204"},
        // Hours are not wrapped at 24.
        FormatCase{"SecondDay", CChrono(Hms(26, 0, 5), 50), "26:00:05.05", "26:00:05", "26:00:06",
                   "+24h 02:00:06", "260006"},
        FormatCase{"DaysSplit25", CChrono(Hms(25, 10, 0), 0), "25:10:00.00", "25:10:00", "25:10:00",
                   "+24h 01:10:00", "251000"},
        FormatCase{"DaysSplit49", CChrono(Hms(49, 0, 0), 0), "49:00:00.00", "49:00:00", "49:00:00",
                   "+48h 01:00:00", "490000"},
        FormatCase{"DaysSplit72", CChrono(Hms(72, 59, 59), 1), "72:59:59.00", "72:59:59",
                   "73:00:00", "+72h 01:00:00", "730000"},
        FormatCase{"HundredHours", CChrono(Hms(100, 0, 0), 0), "100:00:00.00", "100:00:00",
                   "100:00:00", "+96h 04:00:00", "1000000"},
        FormatCase{"LargestValue", CChrono(INT32_MAX, 999), "596523:14:07.99", "596523:14:07",
                   "596523:14:08", "+596520h 03:14:08", "5965231408"},
        // Unnormalised milliseconds (constructor) print as "%02d" of millis / 10.
        FormatCase{"UnnormalisedMillis", CChrono(1, 1500), "00:00:01.150", "00:00:01", "00:00:02",
                   "00:00:02", "2"},
        // Negative values: "-" and the text of the magnitude.
        FormatCase{"NegativeHalfSecond", CChrono(-1, 500), "-00:00:00.50", "-00:00:00", "-00:00:01",
                   "-00:00:01", "-1"},
        FormatCase{"NegativeHour", CChrono(-3600, 0), "-01:00:00.00", "-01:00:00", "-01:00:00",
                   "-01:00:00", "-10000"},
        FormatCase{"NegativeDays", CChrono(-Hms(25, 10, 0), 0), "-25:10:00.00", "-25:10:00",
                   "-25:10:00", "-+24h 01:10:00", "-251000"},
        FormatCase{"SmallestValue", CChrono(INT32_MIN, 0), "-596523:14:08.00", "-596523:14:08",
                   "-596523:14:08", "-+596520h 03:14:08", "-5965231408"}),
    [](const ::testing::TestParamInfo<FormatCase>& caseInfo) { return caseInfo.param.name; });

TEST(ChronoFormatExamples, MidnightExactlyIsUnset) {
  // Midnight given explicitly formats like an unset value, and the test expects 23:59:59.990 to
  // compare below it.
  const CChrono midnight(0, 0);
  EXPECT_EQ(midnight.Format(), "00:00:00.00");
  EXPECT_TRUE(CChrono(Hms(23, 59, 59), 990) < midnight);
}

TEST(ChronoFormatExamples, DifferenceThenFormat) {
  CChrono detection;
  CChrono handicap;
  // 01:12:03.40 minus 00:10:00.00 is 01:02:03.40, which compact format rounds up to 01:02:04 and
  // prints as "10204".
  ASSERT_TRUE(detection.ParseTime("01:12:03.40"));
  ASSERT_TRUE(handicap.ParseTime("00:10:00.00"));
  EXPECT_EQ((detection - handicap).FormatCompact(), "10204");
  EXPECT_EQ((detection - handicap).Format(), "01:02:03.40");
}

TEST(ChronoFormatExamples, ParseFormatRoundTrip) {
  // The texts include 33 hours and a hundredth of a second, so ParseTime must accept hours above
  // 23 and Format must give back every digit.
  for (const char* text : {"00:00:00.01", "09:05:03.00", "33:05:03.99", "23:59:59.50"}) {
    CChrono value;
    ASSERT_TRUE(value.ParseTime(text)) << text;
    EXPECT_EQ(value.Format(), text);
  }
}

}  // namespace
