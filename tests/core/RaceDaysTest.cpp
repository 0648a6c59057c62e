// Race days and day offset.

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>

#include "CoreTestTime.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "core/Chrono.h"
#include "core/RaceDays.h"
#include "support/TempDir.h"

namespace {

// The log line the tests search for. kCautionFrench is the text expected when the language is
// French.
constexpr const char* kCaution = "### Caution: Box and Computer dates seem incompatible!";
constexpr const char* kCautionFrench =
    "### Attention: Incompatibilit\xC3\xA9 de date bo\xC3\xAEtier / ordinateur !";

// Pins the zone and "GDaysToAdd"; restores the setting after.
class RaceDays : public ::testing::Test {
 protected:
  // AppSettings() is shared between tests, so GDaysToAdd is reset on both sides of each test; a
  // value set by one test cannot reach the next.
  void SetUp() override { AppSettings().GDaysToAdd = 0; }
  void TearDown() override { AppSettings().GDaysToAdd = 0; }

  // A local time in the pinned zone (CEST in summer: UTC+2; CET in winter: UTC+1).
  static std::time_t Summer(int month, int day, int hour, int minute, int second) {
    // The instant whose CEST clock reads the given time: Summer(6, 10, 12, 0, 0) is 10:00 UTC. It
    // holds only for 2026 dates inside summer time.
    return UtcTime(2026, month, day, hour, minute, second) - 2 * 3600;
  }
  // The instant whose CET clock reads the given time, one hour behind UTC. It holds only for
  // winter dates.
  static std::time_t Winter(int year, int month, int day, int hour, int minute, int second) {
    return UtcTime(year, month, day, hour, minute, second) - 3600;
  }

  // Checks the four reference dates D0 to D3, each as YYYYMMDD text.
  static void ExpectDates(const char* d0, const char* d1, const char* d2, const char* d3) {
    EXPECT_EQ(ReferenceDate(0), d0);
    EXPECT_EQ(ReferenceDate(1), d1);
    EXPECT_EQ(ReferenceDate(2), d2);
    EXPECT_EQ(ReferenceDate(3), d3);
  }

  CTimeZoneScope m_zone{kParisLikeZone};
};

// With GDaysToAdd 2, today, 10 June, is D2, so D0 is 8 June.
TEST_F(RaceDays, DaysToAddTwoOnTenthOfJune) {
  AppSettings().GDaysToAdd = 2;
  SetReferenceDates(Summer(6, 10, 12, 0, 0));
  ExpectDates("20260608", "20260609", "20260610", "20260611");
}

TEST_F(RaceDays, DaysToAddZeroOnThirtyFirstOfDecember) {
  SetReferenceDates(Winter(2026, 12, 31, 23, 59, 59));
  ExpectDates("20261231", "20270101", "20270102", "20270103");
}

// A negative GDaysToAdd must act as 0, so today is D0.
TEST_F(RaceDays, NegativeDaysToAddCountsAsZero) {
  AppSettings().GDaysToAdd = -3;
  SetReferenceDates(Summer(6, 10, 0, 0, 0));
  ExpectDates("20260610", "20260611", "20260612", "20260613");
}

// Today, 2 January 2027, is D3, so D0 falls on 30 December of the year before.
TEST_F(RaceDays, DaysToAddThreeMakesTodayTheLastDay) {
  AppSettings().GDaysToAdd = 3;
  SetReferenceDates(Winter(2027, 1, 2, 8, 0, 0));
  ExpectDates("20261230", "20261231", "20270101", "20270102");
}

TEST_F(RaceDays, OtherIndicesHaveNoDate) {
  SetReferenceDates(Summer(6, 10, 12, 0, 0));
  EXPECT_EQ(ReferenceDate(-1), "");
  EXPECT_EQ(ReferenceDate(4), "");
}

// The instant "now + (k - m) x 86 400 s" would land on the wrong date within an hour of
// midnight next to a 23- or 25-hour day; the dates are counted on the calendar.
TEST_F(RaceDays, DatesAreCalendarDaysAcrossDaylightSavingChanges) {
  // 00:30 CEST on 30 March 2026; 29 March had 23 hours (now - 86 400 s is 28 March, 23:30).
  AppSettings().GDaysToAdd = 1;
  // 22:30 UTC on 29 March is 00:30 CEST on 30 March. With GDaysToAdd 1, D0 is 29 March.
  SetReferenceDates(UtcTime(2026, 3, 29, 22, 30, 0));
  ExpectDates("20260329", "20260330", "20260331", "20260401");
  // 00:30 CEST on 25 October 2026, a 25-hour day (now + 86 400 s is 25 October, 23:30).
  AppSettings().GDaysToAdd = 0;
  // 22:30 UTC on 24 October is still CEST, 00:30 on 25 October, so D0 is 25 October.
  SetReferenceDates(UtcTime(2026, 10, 24, 22, 30, 0));
  ExpectDates("20261025", "20261026", "20261027", "20261028");
}

// Only an exact eight-character match with D0 to D3 gives an index. A trailing blank, a short text
// or a dashed text gives nullopt.
TEST_F(RaceDays, RaceDayIndex) {
  SetReferenceDates(Summer(6, 10, 12, 0, 0));
  EXPECT_EQ(RaceDayIndex("20260610"), 0);
  EXPECT_EQ(RaceDayIndex("20260611"), 1);
  EXPECT_EQ(RaceDayIndex("20260612"), 2);
  EXPECT_EQ(RaceDayIndex("20260613"), 3);
  EXPECT_EQ(RaceDayIndex("20260609"), std::nullopt);
  EXPECT_EQ(RaceDayIndex("20260614"), std::nullopt);
  EXPECT_EQ(RaceDayIndex("2026-06-10"), std::nullopt);
  EXPECT_EQ(RaceDayIndex("2026061"), std::nullopt);
  EXPECT_EQ(RaceDayIndex("20260610 "), std::nullopt);
  EXPECT_EQ(RaceDayIndex(""), std::nullopt);
}

TEST_F(RaceDays, LocalDateText) {
  EXPECT_EQ(LocalDateText(Summer(6, 10, 0, 0, 0)), "20260610");
  // 23:59:59 CEST on 9 June is 21:59:59 UTC, and the local date is the one expected.
  EXPECT_EQ(LocalDateText(Summer(6, 9, 23, 59, 59)), "20260609");
}

TEST_F(RaceDays, DayIndicatorText) {
  EXPECT_EQ(DayIndicatorText(0), "");
  EXPECT_EQ(DayIndicatorText(1), "+24h");
  EXPECT_EQ(DayIndicatorText(2), "+48h");
  EXPECT_EQ(DayIndicatorText(3), "+72h");
}

// Reference dates stay fixed on 10 June. UpdateDaysToAdd takes the index of the given instant's
// local date and stores it in GDaysToAdd. The settings file gets the key only once the index
// changes. Two seconds after 23:59:59 is 00:00:01 on 11 June, which is D1.
TEST_F(RaceDays, UpdateDaysToAddFollowsTheClockPastMidnight) {
  CDataDirScope data;
  const std::time_t beforeMidnight = Summer(6, 10, 23, 59, 59);
  SetReferenceDates(beforeMidnight);

  EXPECT_EQ(UpdateDaysToAdd(beforeMidnight), 0);
  EXPECT_EQ(AppSettings().GDaysToAdd, 0);
  // Nothing changed, nothing written.
  EXPECT_EQ(ReadWholeFile(SettingsFile()).find("GDaysToAdd"), std::string::npos);

  // The first change, from 0 to 1, must write GDaysToAdd=1 under [Settings].
  const int m = UpdateDaysToAdd(beforeMidnight + 2);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(AppSettings().GDaysToAdd, 1);
  EXPECT_EQ(DayIndicatorText(m), "+24h");
  const std::string file = ReadWholeFile(SettingsFile());
  EXPECT_NE(file.find("[Settings]"), std::string::npos) << file;
  EXPECT_NE(file.find("GDaysToAdd=1"), std::string::npos) << file;
  EXPECT_EQ(ReadIntSetting(kSettingsSection, "GDaysToAdd", -1), 1);
  // The dates themselves are not recomputed.
  EXPECT_EQ(ReferenceDate(0), "20260610");

  EXPECT_EQ(UpdateDaysToAdd(Summer(6, 12, 0, 0, 1)), 2);
  EXPECT_EQ(UpdateDaysToAdd(Summer(6, 13, 0, 0, 1)), 3);
  EXPECT_EQ(ReadIntSetting(kSettingsSection, "GDaysToAdd", -1), 3);
  // A date beyond D3 gives 0 again (and hides the indicator).
  const int after = UpdateDaysToAdd(Summer(6, 14, 0, 0, 1));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(DayIndicatorText(after), "");
  EXPECT_EQ(ReadIntSetting(kSettingsSection, "GDaysToAdd", -1), 0);
}

// ---------------------------------------------------------------------------------------------
// ConvertMoment, with D0 = 10 June 2026 (CEST, UTC+2).

struct MomentCase {
  // momentDay and momentSecondOfDay give the expected moment as local midnight of that June day
  // plus the seconds. timeOfDay already includes the race-day offset of index × 86400.
  const char* name;
  const char* text;
  bool result;
  bool momentSet;
  int momentDay;  // June 2026
  int32_t momentSecondOfDay;
  uint16_t momentMillis;
  int32_t timeOfDay;  // with the day offset; 0 with 0 ms means unset
  uint16_t timeMillis;
};

// Failure messages name the case.
void PrintTo(const MomentCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr int32_t k102345 = (10 * 60 + 23) * 60 + 45;

// Combines the RaceDays fixture, with its zone and settings reset, with the table parameters.
class ConvertMomentTable : public RaceDays, public ::testing::WithParamInterface<MomentCase> {};

// Both outputs start at (7, 7), so every row shows that ConvertMoment overwrites them, failing
// rows included.
TEST_P(ConvertMomentTable, Table) {
  const MomentCase& c = GetParam();
  SetReferenceDates(Summer(6, 10, 12, 0, 0));
  CChrono moment(7, 7);
  CChrono timeOfDay(7, 7);
  EXPECT_EQ(ConvertMoment(c.text, moment, timeOfDay), c.result) << c.text;
  if (c.momentSet) {
    EXPECT_EQ(moment.m_seconds,
              static_cast<int32_t>(Summer(6, c.momentDay, 0, 0, 0)) + c.momentSecondOfDay);
    EXPECT_EQ(moment.m_millis, c.momentMillis);
  } else {
    EXPECT_FALSE(moment.IsSet());
  }
  EXPECT_EQ(timeOfDay.m_seconds, c.timeOfDay);
  EXPECT_EQ(timeOfDay.m_millis, c.timeMillis);
}

// The fraction becomes milliseconds: ".5" gives 500, ".05" gives 50, and digits after the third
// are dropped. This differs from ParseTimeMs. With a one-digit hour, ".1" stays 1 ms. ThirdDay
// gives 72 × 3600 + 86399 = 345599 s. BadDate and Hour25 fail yet still fill timeOfDay without
// offset: 10:23:45 and 90000 s. An unparsed time leaves timeOfDay at 0, with no day offset added.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertMomentTable,
    ::testing::Values(
        // Normalisation by the length of the time part.
        MomentCase{"NoFraction", "2026-06-10T10:23:45", true, true, 10, k102345, 0, k102345, 0},
        MomentCase{"OneDigit", "2026-06-10T10:23:45.5", true, true, 10, k102345, 500, k102345, 500},
        MomentCase{"TwoDigits", "2026-06-10T10:23:45.05", true, true, 10, k102345, 50, k102345, 50},
        MomentCase{"ThreeDigits", "2026-06-10T10:23:45.123", true, true, 10, k102345, 123, k102345,
                   123},
        MomentCase{"FourDigitsCut", "2026-06-10T10:23:45.1234", true, true, 10, k102345, 123,
                   k102345, 123},
        MomentCase{"LongTailCut", "2026-06-10T10:23:45.123Z+02:00", true, true, 10, k102345, 123,
                   k102345, 123},
        MomentCase{"BlankSeparator", "2026-06-10 10:23:45.000", true, true, 10, k102345, 0, k102345,
                   0},
        MomentCase{"SingleDigitHourUnchanged", "2026-06-10T9:23:45.1", true, true, 10,
                   k102345 - 3600, 1, k102345 - 3600, 1},
        // Day offsets: D1 adds 24 hours, D3 adds 72 hours; the moment keeps its real date.
        MomentCase{"Tomorrow", "2026-06-11T10:23:45", true, true, 11, k102345, 0,
                   k102345 + 24 * 3600, 0},
        MomentCase{"SecondDay", "2026-06-12T00:00:01.999", true, true, 12, 1, 999, 48 * 3600 + 1,
                   999},
        MomentCase{"ThirdDay", "2026-06-13T23:59:59.999", true, true, 13, 86399, 999,
                   72 * 3600 + 86399, 999},
        // Not a race day: no offset (the caution is logged, see below).
        MomentCase{"FiveDaysLater", "2026-06-15T10:23:45.000", true, true, 15, k102345, 0, k102345,
                   0},
        // Texts that do not give both times: the outputs are cleared, failures stay unset.
        MomentCase{"TimeTooShort", "2026-06-10T10:23:4", false, false, 0, 0, 0, 0, 0},
        MomentCase{"DanglingPoint", "2026-06-10T10:23:45.", false, false, 0, 0, 0, 0, 0},
        MomentCase{"DateOnly", "2026-06-10", false, false, 0, 0, 0, 0, 0},
        MomentCase{"DateAndSeparator", "2026-06-10T", false, false, 0, 0, 0, 0, 0},
        MomentCase{"ShortText", "2026-06", false, false, 0, 0, 0, 0, 0},
        MomentCase{"Empty", "", false, false, 0, 0, 0, 0, 0},
        MomentCase{"BadDate", "2026-02-31T10:23:45.000", false, false, 0, 0, 0, k102345, 0},
        // The moment validates the hour, the time of day does not; no offset on an unset time.
        MomentCase{"Hour25", "2026-06-10T25:00:00.000", false, false, 0, 0, 0, 25 * 3600, 0},
        MomentCase{"UnparsedTimeOnDayTwo", "2026-06-11Tgarbage", false, false, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<MomentCase>& caseInfo) { return caseInfo.param.name; });

// 09:05:03 on D1 becomes 24 + 9 = 33 hours. The moment keeps its real clock and date.
TEST_F(RaceDays, ConvertMomentWithTodayAsSecondDay) {
  // "GDaysToAdd" 1: today (11 June) is D1, so today's detections get 24 hours.
  AppSettings().GDaysToAdd = 1;
  SetReferenceDates(Summer(6, 11, 9, 0, 0));
  CChrono moment;
  CChrono timeOfDay;
  ASSERT_TRUE(ConvertMoment("2026-06-11T09:05:03.000", moment, timeOfDay));
  EXPECT_EQ(timeOfDay.Format(), "33:05:03.00");
  EXPECT_EQ(timeOfDay.FormatRoundedDays(), "+24h 09:05:03");
  EXPECT_EQ(moment.FormatClock(), "09:05:03.00");
  EXPECT_EQ(moment.FormatFrenchDate(), "Jeu 11 Juin 2026");
}

// A D1 date logs no caution. 15 June is not a race day, so the caution is logged and no offset is
// added. The language is switched back to English before the assertion.
TEST_F(RaceDays, ConvertMomentLogsTheCautionForAnUnknownDate) {
  CDataDirScope data;
  AttachLogWindow(nullptr);
  SetReferenceDates(Summer(6, 10, 12, 0, 0));
  CChrono moment;
  CChrono timeOfDay;

  ASSERT_TRUE(ConvertMoment("2026-06-11T10:23:45.000", moment, timeOfDay));
  EXPECT_EQ(ReadWholeFile(LogFile()).find(kCaution), std::string::npos);

  ASSERT_TRUE(ConvertMoment("2026-06-15T10:23:45.000", moment, timeOfDay));
  EXPECT_EQ(timeOfDay.Format(), "10:23:45.00");
  const std::string log = ReadWholeFile(LogFile());
  EXPECT_NE(log.find(kCaution), std::string::npos) << log;

  SetFrenchLanguage(true);
  ConvertMoment("2026-06-16T10:23:45.000", moment, timeOfDay);
  SetFrenchLanguage(false);
  EXPECT_NE(ReadWholeFile(LogFile()).find(kCautionFrench), std::string::npos);
}

// A second thread converts a D2 moment 2000 times while this thread rewrites the same reference
// dates 500 times. Any failed conversion, or a result other than 10:23:45 plus 172800 s, sets the
// flag.
TEST_F(RaceDays, ConvertMomentReadsDatesWhileTheyAreRewritten) {
  const std::time_t now = Summer(6, 10, 12, 0, 0);
  SetReferenceDates(now);
  std::atomic<bool> wrong{false};
  std::thread box([&wrong] {
    for (int i = 0; i < 2000; ++i) {
      CChrono moment;
      CChrono timeOfDay;
      if (!ConvertMoment("2026-06-12T10:23:45.000", moment, timeOfDay) ||
          timeOfDay.m_seconds != k102345 + 48 * 3600) {
        wrong = true;
      }
    }
  });
  for (int i = 0; i < 500; ++i) SetReferenceDates(now);
  box.join();
  EXPECT_FALSE(wrong);
}

}  // namespace
