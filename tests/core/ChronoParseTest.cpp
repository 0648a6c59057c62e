// CChrono parsing: forms, fractions, signs, overflow, failure leaving the value unchanged.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CoreTestTime.h"
#include "core/Chrono.h"
#include "support/TempDir.h"

namespace {

// The value every case starts from; a failed parse must leave it as it is.
const CChrono kBefore(7, 7);

// One row of the ParseTime and ParseTimeMs tables. name labels the generated test and the failure
// output. text is a std::string so that a row can carry an embedded NUL byte. ok is the expected
// return. seconds and millis are read only when ok is true; failing rows write them as 0.
struct TimeCase {
  const char* name;
  std::string text;
  bool ok;
  int32_t seconds;
  uint16_t millis;
};

// Failure messages name the case.
void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << c.name;
}

// Supplies the row's name as the gtest parameter suffix, so names must stay unique within each
// instantiation and use only characters gtest accepts in test names.
std::string CaseName(const ::testing::TestParamInfo<TimeCase>& caseInfo) {
  return caseInfo.param.name;
}

// Shared check for both time tables. On success both fields are compared with the row. On failure
// the whole value must still equal kBefore, which is why every test starts from kBefore (7 s, 7
// ms) and not from a default value: a failed parse that wrote zeros would leave a default (0, 0)
// value looking untouched.
void ExpectParse(const TimeCase& c, bool ok, const CChrono& value) {
  EXPECT_EQ(ok, c.ok) << "text [" << c.text << "]";
  if (c.ok) {
    EXPECT_EQ(value.m_seconds, c.seconds) << "text [" << c.text << "]";
    EXPECT_EQ(value.m_millis, c.millis) << "text [" << c.text << "]";
  } else {
    EXPECT_EQ(value, kBefore) << "a failed parse changed the value";
  }
}

// Expected seconds of every row whose clock part is 12:34:56, in either separator style.
constexpr int32_t k123456 = (12 * 60 + 34) * 60 + 56;  // 45 296

// ---------------------------------------------------------------------------------------------
class ParseTime : public ::testing::TestWithParam<TimeCase> {};

// The parse runs before ExpectParse is entered, so the value it checks holds whatever ParseTime
// left after the call.
TEST_P(ParseTime, Table) {
  CChrono value = kBefore;
  ExpectParse(GetParam(), value.ParseTime(GetParam().text), value);
}

// Three fields are required, with all colons or all points between them; a fourth field counts
// only after a point. "+1:+2:+3.+4" gives 3600 + 120 + 3 = 3723 s, and the one-digit fraction 4
// gives 40 ms. "1:2:3:4" also gives 3723 s with 0 ms, because a fourth colon does not start a
// fraction. In "0x10:0:0" the 0 is read and then the x is not a separator, so the parse fails. The
// NUL rows expect reading to stop at the NUL byte, which leaves two fields in one case and three
// in the other.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseTime,
    ::testing::Values(TimeCase{"ColonsWithHundredths", "12:34:56.78", true, k123456, 780},
                      TimeCase{"PointsWithHundredths", "12.34.56.78", true, k123456, 780},
                      TimeCase{"PointsNoFraction", "12.34.56", true, k123456, 0},
                      TimeCase{"ColonsNoFraction", "12:34:56", true, k123456, 0},
                      TimeCase{"TwoFieldsFail", "12:34", false, 0, 0},
                      TimeCase{"OneFieldFails", "12", false, 0, 0},
                      TimeCase{"EmptyFails", "", false, 0, 0},
                      TimeCase{"LettersFail", "abc", false, 0, 0},
                      TimeCase{"HoursLetterFails", "10h15", false, 0, 0},
                      // The absolute journal form "%ld.%ld" never parses.
                      TimeCase{"AbsoluteFormFails", "1781234567.5", false, 0, 0},
                      TimeCase{"MixedSeparatorsFail", "12:34.56", false, 0, 0},
                      TimeCase{"BlankBeforeSeparatorFails", "12 :34:56", false, 0, 0},
                      // "%ld" skips blanks before a number, takes a sign, ignores trailing text.
                      TimeCase{"BlanksBeforeNumbers", " 12: 34:\t56. 78", true, k123456, 780},
                      TimeCase{"PlusSigns", "+1:+2:+3.+4", true, 3723, 40},
                      TimeCase{"TrailingTextIgnored", "12:34:56.78xyz", true, k123456, 780},
                      TimeCase{"TrailingTextAfterThree", "12:34:56xyz", true, k123456, 0},
                      TimeCase{"DanglingPoint", "12:34:56.", true, k123456, 0},
                      TimeCase{"FourthColonIgnored", "1:2:3:4", true, 3723, 0},
                      TimeCase{"HexIsNotRead", "0x10:0:0", false, 0, 0},
                      TimeCase{"EmbeddedNulEndsText", std::string("12:34\0:56", 9), false, 0, 0},
                      TimeCase{"EmbeddedNulAfterThree", std::string("1:2:3\0.45", 9), true, 3723,
                               0},
                      // No range check on the fields.
                      TimeCase{"HoursBeyondDay", "25:00:00", true, 90000, 0},
                      TimeCase{"SecondsBeyondMinute", "0:0:90", true, 90, 0},
                      TimeCase{"NegativeHours", "-1:0:0.0", true, -3600, 0},
                      TimeCase{"ZeroParsesToUnset", "0:0:0.0", true, 0, 0},
                      TimeCase{"OffsetForm", "48:0:0.0", true, 172800, 0}),
    CaseName);

// One or two digits are hundredths: ".5" is 5, so 50 ms, and ".05" is also 50 ms. Three or more
// digits keep only their first two: ".123" gives 12 hundredths, so 120 ms, and ".078" gives 70 ms.
// "10.15.02.5000" gives 36000 + 900 + 2 = 36902 s and 500 ms. The very long fractions still yield
// 0 and 980 ms, so the fraction is not read as one overflowing integer. A minus sign fails even on
// zero, while a plus sign is accepted.
INSTANTIATE_TEST_SUITE_P(Fractions, ParseTime,
                         ::testing::Values(
                             // One or two digits: the value is hundredths (".5" is 5 hundredths).
                             TimeCase{"OneDigitIsHundredths", "12:34:56.5", true, k123456, 50},
                             TimeCase{"TwoDigitsLeadingZero", "12:34:56.05", true, k123456, 50},
                             TimeCase{"TwoDigits", "12:34:56.50", true, k123456, 500},
                             TimeCase{"TwoNines", "12:34:56.99", true, k123456, 990},
                             TimeCase{"ZeroFraction", "12:34:56.0", true, k123456, 0},
                             // Three or more digits keep their first two digits.
                             TimeCase{"ThreeDigitsCut", "12:34:56.123", true, k123456, 120},
                             TimeCase{"ThreeNinesCut", "12:34:56.999", true, k123456, 990},
                             TimeCase{"ThreeDigitsLeadingZero", "12:34:56.078", true, k123456, 70},
                             TimeCase{"FourDigitsCut", "10.15.02.5000", true, 36902, 500},
                             TimeCase{"HugeFractionNoOverflow",
                                      "1:0:0.000000000000000000000000000000099", true, 3600, 0},
                             TimeCase{"HugeNonZeroFraction", "1:0:0.987654321987654321987654321",
                                      true, 3600, 980},
                             // A negative fraction fails (it would give more than 999 ms).
                             TimeCase{"NegativeFractionFails", "12:34:56.-5", false, 0, 0},
                             TimeCase{"NegativeZeroFractionFails", "12:34:56.-0", false, 0, 0},
                             TimeCase{"PlusFraction", "12:34:56.+5", true, k123456, 50}),
                         CaseName);

// INT32_MAX is 2147483647 = 596523 × 3600 + 14 × 60 + 7, so 596523:14:08 is one second beyond it.
// Each field carries its own sign, so INT32_MIN is written -596523:-14:-8. In
// "CancellingFieldsFit", 1000000000 hours and -60000000000 minutes are each ±3.6e12 s, beyond 32
// bits, yet the row passes: only the total must fit. INT64_MAX seconds fits 64 bits but not 32,
// and INT64_MAX hours cannot even be multiplied by 3600 in 64 bits; both must fail.
INSTANTIATE_TEST_SUITE_P(
    Overflow, ParseTime,
    ::testing::Values(TimeCase{"LargestSeconds", "596523:14:07.99", true, INT32_MAX, 990},
                      TimeCase{"OneBeyondFails", "596523:14:08", false, 0, 0},
                      TimeCase{"SmallestSeconds", "-596523:-14:-8", true, INT32_MIN, 0},
                      TimeCase{"OneBelowFails", "-596523:-14:-9", false, 0, 0},
                      TimeCase{"CancellingFieldsFit", "1000000000:-60000000000:0", true, 0, 0},
                      TimeCase{"HugeHoursFail", "99999999999999999999999:0:0", false, 0, 0},
                      TimeCase{"HugeSecondsFail", "0:0:99999999999999999999999.5", false, 0, 0},
                      TimeCase{"Int64EdgeFails", "0:0:9223372036854775807", false, 0, 0},
                      TimeCase{"Int64MultiplyFails", "9223372036854775807:0:0", false, 0, 0}),
    CaseName);

// Format prints the milliseconds as two hundredths digits, so the 50 ms read from ".5" shows as
// ".05". The text needs ".50" to give half a second.
TEST(ParseTimeExamples, ManualInsertionTexts) {
  // Manual insertion: 10:15:02.5 is read as 5 hundredths; 10.15.02.50 gives 10:15:02.50.
  CChrono value;
  ASSERT_TRUE(value.ParseTime("10:15:02.5"));
  EXPECT_EQ(value.Format(), "10:15:02.05");
  ASSERT_TRUE(value.ParseTime("10.15.02.50"));
  EXPECT_EQ(value.Format(), "10:15:02.50");
  ASSERT_TRUE(value.ParseTime("10:15:02"));
  EXPECT_EQ(value.Format(), "10:15:02.00");
}

// The same ParseTime call must accept a std::string and a C string: 0:5:0 is 300 s and 0:6:0 is
// 360 s.
TEST(ParseTimeExamples, AcceptsStdStringAndCString) {
  CChrono value;
  const std::string text = "0:5:0.00";
  EXPECT_TRUE(value.ParseTime(text));
  EXPECT_EQ(value.m_seconds, 300);
  const char* cText = "0:6:0";
  EXPECT_TRUE(value.ParseTime(cText));
  EXPECT_EQ(value.m_seconds, 360);
}

// ---------------------------------------------------------------------------------------------
class ParseTimeMs : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeMs, Table) {
  CChrono value = kBefore;
  ExpectParse(GetParam(), value.ParseTimeMs(GetParam().text), value);
}

// Unlike ParseTime, a fraction is required, and it counts milliseconds as written without scaling:
// ".5" is 5 ms. Milliseconds from 1000 up carry into seconds. "1:02:75.1500" is 3600 + 120 + 75 =
// 3795 s plus 1 s carried, so 3796 s and 500 ms. The fraction is kept in 16 bits before the carry.
// 70000 mod 65536 = 4464 gives 4 s and 464 ms. 10^23 − 1 leaves 65535, because 10^23 is a multiple
// of 65536, so it gives 65 s and 535 ms. A carry past INT32_MAX fails.
INSTANTIATE_TEST_SUITE_P(Forms, ParseTimeMs,
                         ::testing::Values(
                             // 1:02:75.1500 gives 1:03:16 and 500 ms.
                             TimeCase{"CarriesIntoMinutes", "1:02:75.1500", true, 3796, 500},
                             TimeCase{"Millis", "10:23:45.123", true, 37425, 123},
                             TimeCase{"FractionIsMillisAsIs", "10:23:45.5", true, 37425, 5},
                             TimeCase{"PointsForm", "10.23.45.050", true, 37425, 50},
                             TimeCase{"ThreeFieldsRejected", "10:23:45", false, 0, 0},
                             TimeCase{"ThreePointFieldsRejected", "10.23.45", false, 0, 0},
                             TimeCase{"DanglingPointRejected", "10:23:45.", false, 0, 0},
                             TimeCase{"EmptyRejected", "", false, 0, 0},
                             TimeCase{"MinuteCarry", "0:59:59.1000", true, 3600, 0},
                             TimeCase{"TrailingTextIgnored", "1:2:3.4x", true, 3723, 4},
                             TimeCase{"NegativeFractionFails", "10:23:45.-1", false, 0, 0},
                             // The fraction is kept in 16 bits.
                             TimeCase{"SixteenBitsWrapToZero", "0:0:0.65536", true, 0, 0},
                             TimeCase{"SixteenBitsWrap", "0:0:0.70000", true, 4, 464},
                             TimeCase{"HugeFractionLow16", "0:0:0.99999999999999999999999", true,
                                      65, 535},
                             TimeCase{"LargestSeconds", "596523:14:07.999", true, INT32_MAX, 999},
                             TimeCase{"CarryBeyond32BitsFails", "596523:14:07.1000", false, 0, 0},
                             TimeCase{"HugeHoursFail", "99999999999999999999:0:0.0", false, 0, 0}),
                         CaseName);

// ---------------------------------------------------------------------------------------------
struct DateTimeCase {
  // One row for both date-time tables. ParseDateTimeMs rows pass hundredths as 0 and the test
  // never reads it.
  const char* name;
  const char* date;
  const char* time;
  int hundredths;  // ParseDateTime only
  bool ok;
  int32_t seconds;  // in UTC (the tests pin TZ to UTC)
  uint16_t millis;
};

// Failure messages name the case.
void PrintTo(const DateTimeCase& c, std::ostream* os) {
  *os << c.name;
}

// Supplies the row's name as the gtest suffix for the two date-time instantiations.
std::string DateCaseName(const ::testing::TestParamInfo<DateTimeCase>& info) {
  return info.param.name;
}

// Computed with timegm at static initialisation, so it does not depend on the zone. It matches the
// parse results only because the fixtures below are built with kUtcZone.
const int32_t k20260610T102345 = UtcSeconds(2026, 6, 10, 10, 23, 45);

// The m_zone member is built from kUtcZone before each test body, so the local-time conversion
// inside ParseDateTime agrees with the UTC expectations.
class ParseDateTime : public ::testing::TestWithParam<DateTimeCase> {
 protected:
  CTimeZoneScope m_zone{kUtcZone};
};

// Same pattern as ExpectParse. Failure output shows the three inputs, since this row type has no
// text field.
TEST_P(ParseDateTime, Table) {
  const DateTimeCase& c = GetParam();
  CChrono value = kBefore;
  const bool ok = value.ParseDateTime(c.date, c.time, c.hundredths);
  EXPECT_EQ(ok, c.ok) << c.date << " " << c.time << " " << c.hundredths;
  if (c.ok) {
    EXPECT_EQ(value.m_seconds, c.seconds);
    EXPECT_EQ(value.m_millis, c.millis);
  } else {
    EXPECT_EQ(value, kBefore);
  }
}

// Milliseconds are the hundredths times 10: 78 gives 780 and 99 gives 990. Short fields end at the
// first non-digit or the end of the text: "2026061" reads day 1 and "10234" reads second 4. Dates
// that do not exist, years before 1900, hours of 24 or more, minutes or seconds of 60 or more, and
// hundredths outside 0 to 99 are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDateTime,
    ::testing::Values(
        DateTimeCase{"Plain", "20260610", "102345", 78, true, k20260610T102345, 780},
        DateTimeCase{"ZeroHundredths", "20260610", "102345", 0, true, k20260610T102345, 0},
        DateTimeCase{"FirstSecondOfYear", "20270101", "000000", 0, true,
                     UtcSeconds(2027, 1, 1, 0, 0, 0), 0},
        DateTimeCase{"LastSecondOfYear", "20261231", "235959", 99, true,
                     UtcSeconds(2026, 12, 31, 23, 59, 59), 990},
        DateTimeCase{"LeapDay", "20240229", "120000", 0, true, UtcSeconds(2024, 2, 29, 12, 0, 0),
                     0},
        // sscanf widths: "%02d" takes at most two characters, fewer when a non-digit follows.
        DateTimeCase{"ShortDay", "2026061", "102345", 0, true, UtcSeconds(2026, 6, 1, 10, 23, 45),
                     0},
        DateTimeCase{"ShortSecond", "20260610", "10234", 0, true,
                     UtcSeconds(2026, 6, 10, 10, 23, 4), 0},
        DateTimeCase{"TrailingTextIgnored", "20260610xx", "102345zz", 0, true, k20260610T102345, 0},
        // Validation.
        DateTimeCase{"DashedDateFails", "2026-06-10", "102345", 0, false, 0, 0},
        DateTimeCase{"Feb31Fails", "20260231", "102345", 0, false, 0, 0},
        DateTimeCase{"Feb29NonLeapFails", "20250229", "102345", 0, false, 0, 0},
        DateTimeCase{"Apr31Fails", "20260431", "102345", 0, false, 0, 0},
        DateTimeCase{"Month0Fails", "20260010", "102345", 0, false, 0, 0},
        DateTimeCase{"Month13Fails", "20261310", "102345", 0, false, 0, 0},
        DateTimeCase{"Day0Fails", "20260600", "102345", 0, false, 0, 0},
        DateTimeCase{"Day32Fails", "20260132", "102345", 0, false, 0, 0},
        DateTimeCase{"Year1899Fails", "18991231", "102345", 0, false, 0, 0},
        DateTimeCase{"Hour24Fails", "20260610", "240000", 0, false, 0, 0},
        DateTimeCase{"Minute60Fails", "20260610", "106000", 0, false, 0, 0},
        DateTimeCase{"Second60Fails", "20260610", "102360", 0, false, 0, 0},
        DateTimeCase{"NegativeHourFails", "20260610", "-10000", 0, false, 0, 0},
        DateTimeCase{"TwoTimeFieldsFail", "20260610", "1023", 0, false, 0, 0},
        DateTimeCase{"EmptyDateFails", "", "102345", 0, false, 0, 0},
        DateTimeCase{"EmptyTimeFails", "20260610", "", 0, false, 0, 0},
        // Hundredths outside 0-99 would break the 0-999 milliseconds invariant.
        DateTimeCase{"Hundredths100Fails", "20260610", "102345", 100, false, 0, 0},
        DateTimeCase{"NegativeHundredthsFail", "20260610", "102345", -1, false, 0, 0}),
    DateCaseName);

// 1900-01-01 UTC is -2208988800 s, which is 25567 days before 1970. Its low 32 bits, read as
// signed, are 4294967296 − 2208988800 = 2085978496, a positive value.
TEST(ParseDateTimeRange, EarlyYearsKeepTheLow32Bits) {
  CTimeZoneScope zone(kUtcZone);
  CChrono value;
  // 1900-01-01 is before 1901-12-13, the lower end of 32-bit seconds: the low 32 bits are kept.
  ASSERT_TRUE(value.ParseDateTime("19000101", "000000", 0));
  // Held in 64 bits so that the full value is cast through uint32_t rather than being truncated
  // earlier.
  const int64_t full = UtcTime(1900, 1, 1, 0, 0, 0);
  EXPECT_EQ(value.m_seconds, static_cast<int32_t>(static_cast<uint32_t>(full)));
  // The last second before 1970 is -1 and is a valid time.
  ASSERT_TRUE(value.ParseDateTime("19691231", "235959", 0));
  EXPECT_EQ(value.m_seconds, -1);
}

// Same UTC pinning as the ParseDateTime fixture.
class ParseDateTimeMs : public ::testing::TestWithParam<DateTimeCase> {
 protected:
  CTimeZoneScope m_zone{kUtcZone};
};

TEST_P(ParseDateTimeMs, Table) {
  const DateTimeCase& c = GetParam();
  CChrono value = kBefore;
  const bool ok = value.ParseDateTimeMs(c.date, c.time);
  EXPECT_EQ(ok, c.ok) << c.date << " " << c.time;
  if (c.ok) {
    EXPECT_EQ(value.m_seconds, c.seconds);
    EXPECT_EQ(value.m_millis, c.millis);
  } else {
    EXPECT_EQ(value, kBefore);
  }
}

// A fraction is required and counts milliseconds as written, from 0 to 999: ".5" is 5 ms and
// ".1000" fails. The compact form "102345.123" is accepted too. Unlike ParseTimeMs, hours, minutes
// and seconds are range-checked, and the date is validated as in ParseDateTime.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDateTimeMs,
    ::testing::Values(
        DateTimeCase{"Colons", "20260610", "10:23:45.123", 0, true, k20260610T102345, 123},
        DateTimeCase{"FractionNotScaled", "20260610", "10:23:45.5", 0, true, k20260610T102345, 5},
        DateTimeCase{"CompactForm", "20260610", "102345.123", 0, true, k20260610T102345, 123},
        DateTimeCase{"Fraction999", "20260610", "10:23:45.999", 0, true, k20260610T102345, 999},
        DateTimeCase{"BlanksAndSigns", "20260610", " 10:+23: 45.+0", 0, true, k20260610T102345, 0},
        DateTimeCase{"NoFractionFails", "20260610", "10:23:45", 0, false, 0, 0},
        DateTimeCase{"CompactNoFractionFails", "20260610", "102345", 0, false, 0, 0},
        DateTimeCase{"Fraction1000Fails", "20260610", "10:23:45.1000", 0, false, 0, 0},
        DateTimeCase{"NegativeFractionFails", "20260610", "10:23:45.-1", 0, false, 0, 0},
        DateTimeCase{"HugeFractionFails", "20260610", "102345.99999999999999999999", 0, false, 0,
                     0},
        DateTimeCase{"Hour24Fails", "20260610", "24:00:00.000", 0, false, 0, 0},
        DateTimeCase{"Minute60Fails", "20260610", "10:60:00.000", 0, false, 0, 0},
        DateTimeCase{"Second60Fails", "20260610", "10:23:60.000", 0, false, 0, 0},
        DateTimeCase{"NegativeSecondFails", "20260610", "10:23:-1.000", 0, false, 0, 0},
        DateTimeCase{"HugeHourFails", "20260610", "99999999999999999999:00:00.000", 0, false, 0, 0},
        DateTimeCase{"Feb31Fails", "20260231", "10:23:45.000", 0, false, 0, 0},
        DateTimeCase{"Year1899Fails", "18991231", "10:23:45.000", 0, false, 0, 0},
        DateTimeCase{"BadDateFails", "2026", "10:23:45.000", 0, false, 0, 0}),
    DateCaseName);

}  // namespace
