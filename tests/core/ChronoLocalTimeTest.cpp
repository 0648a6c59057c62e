// CChrono conversions and formats that use local time, under pinned time zones.

#include <gtest/gtest.h>

#include <string>

#include "CoreTestTime.h"
#include "core/Chrono.h"
#include "support/TempDir.h"

namespace {

class ChronoLocalTime : public ::testing::Test {
 protected:
  CTimeZoneScope m_zone{kParisLikeZone};
};

TEST_F(ChronoLocalTime, ParseDateTimeMsSummerAndWinter) {
  CChrono summer;
  ASSERT_TRUE(summer.ParseDateTimeMs("20260610", "12:00:00.250"));
  EXPECT_EQ(summer.m_seconds, UtcSeconds(2026, 6, 10, 10, 0, 0));  // CEST, UTC+2
  EXPECT_EQ(summer.m_millis, 250);

  CChrono winter;
  ASSERT_TRUE(winter.ParseDateTimeMs("20261210", "12:00:00.000"));
  EXPECT_EQ(winter.m_seconds, UtcSeconds(2026, 12, 10, 11, 0, 0));  // CET, UTC+1
}

TEST_F(ChronoLocalTime, ParseDateTimeSummerAndWinter) {
  CChrono summer;
  ASSERT_TRUE(summer.ParseDateTime("20260610", "120000", 5));
  EXPECT_EQ(summer.m_seconds, UtcSeconds(2026, 6, 10, 10, 0, 0));
  EXPECT_EQ(summer.m_millis, 50);
  CChrono winter;
  ASSERT_TRUE(winter.ParseDateTime("20260110", "120000", 0));
  EXPECT_EQ(winter.m_seconds, UtcSeconds(2026, 1, 10, 11, 0, 0));
}

TEST_F(ChronoLocalTime, AroundTheChangeOverDays) {
  CChrono value;
  // 01:59:59 CET and 03:00:00 CEST on 29 March 2026 are one second apart.
  ASSERT_TRUE(value.ParseDateTimeMs("20260329", "01:59:59.000"));
  const int32_t before = value.m_seconds;
  ASSERT_TRUE(value.ParseDateTimeMs("20260329", "03:00:00.000"));
  EXPECT_EQ(value.m_seconds - before, 1);
  // 02:30 does not exist that day; mktime moves the hour, not the date: accepted.
  EXPECT_TRUE(value.ParseDateTimeMs("20260329", "02:30:00.000"));
  EXPECT_EQ(value.FormatFrenchDate(), "Dim 29 Mars 2026");
  // 31/02 would be moved to 3 March by mktime: refused.
  const CChrono kept = value;
  EXPECT_FALSE(value.ParseDateTimeMs("20260231", "12:00:00.000"));
  EXPECT_EQ(value, kept);
}

TEST_F(ChronoLocalTime, ToTimeOfDay) {
  CChrono summer(UtcSeconds(2026, 6, 10, 8, 23, 45), 120);
  summer.ToTimeOfDay();
  EXPECT_EQ(summer.m_seconds, (10 * 60 + 23) * 60 + 45);
  EXPECT_EQ(summer.m_millis, 120);

  CChrono winter(UtcSeconds(2026, 12, 10, 9, 23, 45), 0);
  winter.ToTimeOfDay();
  EXPECT_EQ(winter.m_seconds, (10 * 60 + 23) * 60 + 45);

  CChrono late(UtcSeconds(2026, 12, 31, 22, 59, 59), 0);  // 23:59:59 CET
  late.ToTimeOfDay();
  EXPECT_EQ(late.m_seconds, 86399);
}

TEST_F(ChronoLocalTime, SetNowTimeOfDaySeam) {
  CChrono value;
  value.SetNowTimeOfDay(UtcTime(2026, 6, 10, 10, 0, 0), 250);
  EXPECT_EQ(value.m_seconds, 12 * 3600);
  EXPECT_EQ(value.m_millis, 250);
  value.SetNowTimeOfDay(UtcTime(2026, 12, 10, 22, 30, 1), 999);
  EXPECT_EQ(value.m_seconds, 23 * 3600 + 30 * 60 + 1);
  EXPECT_EQ(value.m_millis, 999);
}

TEST_F(ChronoLocalTime, ToAbsoluteTodaySummerAndWinter) {
  const int32_t timeOfDay = (10 * 60 + 23) * 60 + 45;

  CChrono summer(timeOfDay, 500);
  summer.ToAbsoluteToday(UtcTime(2026, 6, 10, 13, 0, 0));  // 15:00 CEST
  EXPECT_EQ(summer.m_seconds, UtcSeconds(2026, 6, 9, 22, 0, 0) + timeOfDay);
  EXPECT_EQ(summer.m_millis, 500);
  EXPECT_EQ(summer.FormatClock(), "10:23:45.50");

  CChrono winter(timeOfDay, 0);
  winter.ToAbsoluteToday(UtcTime(2026, 12, 10, 23, 30, 0));  // 00:30 CET on 11 December
  EXPECT_EQ(winter.m_seconds, UtcSeconds(2026, 12, 10, 23, 0, 0) + timeOfDay);
  EXPECT_EQ(winter.FormatClockSeconds(), "10:23:45");
  EXPECT_EQ(winter.FormatFrenchDate(), "Ven 11 Décembre 2026");
}

TEST_F(ChronoLocalTime, ToAbsoluteTodayUsesTheCurrentDaylightFlag) {
  // 29 March 2026, 12:00 CEST: midnight (still CET) is converted with the summer flag, one hour
  // before the true midnight, so that a clock time of today read in the current offset lands on
  // its instant.
  const std::time_t now = UtcTime(2026, 3, 29, 10, 0, 0);
  CChrono midnight(0, 1);
  midnight.ToAbsoluteToday(now);
  EXPECT_EQ(midnight.m_seconds, UtcSeconds(2026, 3, 28, 23, 0, 0) - 3600);
  CChrono typed((10 * 60 + 15) * 60 + 2, 0);
  typed.ToAbsoluteToday(now);
  EXPECT_EQ(typed.m_seconds, UtcSeconds(2026, 3, 29, 8, 15, 2));
  EXPECT_EQ(typed.FormatClockSeconds(), "10:15:02");
}

TEST_F(ChronoLocalTime, FormatClock) {
  const CChrono summer(UtcSeconds(2026, 6, 10, 7, 8, 9), 780);
  EXPECT_EQ(summer.FormatClock(), "09:08:09.78");
  EXPECT_EQ(summer.FormatClockSeconds(), "09:08:09");
  const CChrono winter(UtcSeconds(2026, 1, 10, 22, 59, 59), 5);
  EXPECT_EQ(winter.FormatClock(), "23:59:59.00");
  EXPECT_EQ(winter.FormatClockSeconds(), "23:59:59");
  EXPECT_EQ(CChrono().FormatClock(), "00:00:00.00");
  EXPECT_EQ(CChrono().FormatClockSeconds(), "00:00:00");
  // 1 January 1970 00:00:00.010 UTC is 01:00:00 CET.
  EXPECT_EQ(CChrono(0, 10).FormatClock(), "01:00:00.01");
}

struct FrenchDateCase {
  int year, month, day;
  const char* text;
};

TEST_F(ChronoLocalTime, FormatFrenchDate) {
  const FrenchDateCase cases[] = {
      {2026, 6, 10, "Mer 10 Juin 2026"},    {2026, 2, 1, "Dim 01 Février 2026"},
      {2026, 8, 15, "Sam 15 Août 2026"},    {2026, 12, 25, "Ven 25 Décembre 2026"},
      {2027, 1, 1, "Ven 01 Janvier 2027"},  {2026, 3, 2, "Lun 02 Mars 2026"},
      {2026, 4, 7, "Mar 07 Avril 2026"},    {2026, 5, 14, "Jeu 14 Mai 2026"},
      {2026, 7, 4, "Sam 04 Juillet 2026"},  {2026, 9, 30, "Mer 30 Septembre 2026"},
      {2026, 10, 9, "Ven 09 Octobre 2026"}, {2026, 11, 11, "Mer 11 Novembre 2026"},
  };
  for (const FrenchDateCase& c : cases) {
    // Noon UTC is the same date in this zone.
    const CChrono value(UtcSeconds(c.year, c.month, c.day, 12, 0, 0), 0);
    EXPECT_EQ(value.FormatFrenchDate(), c.text);
  }
  // UTF-8 bytes of the accented letters.
  EXPECT_EQ(CChrono(UtcSeconds(2026, 2, 1, 12, 0, 0), 0).FormatFrenchDate(),
            "Dim 01 F\xC3\xA9vrier 2026");
  // Local date, not UTC date: 23:30 UTC on 31 December is 1 January here.
  EXPECT_EQ(CChrono(UtcSeconds(2026, 12, 31, 23, 30, 0), 0).FormatFrenchDate(),
            "Ven 01 Janvier 2027");
}

}  // namespace
