#include "core/RaceDays.h"

#include <time.h>

#include <array>
#include <cstdio>
#include <mutex>

#include "base/Language.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"

namespace {

constexpr int kRaceDayCount = 4;

struct CReferenceDates {
  std::mutex mutex;
  std::array<std::string, kRaceDayCount> dates;
};

CReferenceDates& Dates() {
  static CReferenceDates dates;
  return dates;
}

// "%d%02d%02d" (or "%4d%02d%02d") of a broken-down date.
std::string DateText(const std::tm& local, bool widthFourYear) {
  char text[32];
  std::snprintf(text, sizeof text, widthFourYear ? "%4d%02d%02d" : "%d%02d%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

// The local calendar date `days` days after the local date of `now`. The date of the instant
// now + days x 86 400 s would not do: that instant lands on the wrong date within an hour of
// midnight around a daylight-saving change (a 23- or 25-hour day), so the days are counted on
// the calendar instead (from noon of today, normalised by mktime).
std::tm LocalDateAfter(std::time_t now, int days) {
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += days;
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  std::mktime(&local);
  return local;
}

}  // namespace

std::string ReferenceDate(int k) {
  if (k < 0 || k >= kRaceDayCount) return {};
  CReferenceDates& dates = Dates();
  std::lock_guard lock(dates.mutex);
  return dates.dates[static_cast<size_t>(k)];
}

void SetReferenceDates() {
  SetReferenceDates(std::time(nullptr));
}

void SetReferenceDates(std::time_t now) {
  const int setting = AppSettings().GDaysToAdd.load();
  const int m = setting > 0 ? setting : 0;
  std::array<std::string, kRaceDayCount> texts;
  for (int k = 0; k < kRaceDayCount; ++k) {
    texts[static_cast<size_t>(k)] = DateText(LocalDateAfter(now, k - m), k == 0 && m == 0);
  }
  CReferenceDates& dates = Dates();
  std::lock_guard lock(dates.mutex);
  dates.dates = std::move(texts);
}

std::optional<int> RaceDayIndex(std::string_view yyyymmdd) {
  CReferenceDates& dates = Dates();
  std::lock_guard lock(dates.mutex);
  for (int k = 0; k < kRaceDayCount; ++k) {
    const std::string& date = dates.dates[static_cast<size_t>(k)];
    if (!date.empty() && date == yyyymmdd) return k;  // a date not yet set matches nothing
  }
  return std::nullopt;
}

std::string LocalDateText(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  return DateText(local, true);
}

int UpdateDaysToAdd() {
  return UpdateDaysToAdd(std::time(nullptr));
}

int UpdateDaysToAdd(std::time_t now) {
  const int m = RaceDayIndex(LocalDateText(now)).value_or(0);
  if (m != AppSettings().GDaysToAdd.load()) {
    AppSettings().GDaysToAdd.store(m);
    WriteIntSetting(kSettingsSection, "GDaysToAdd", m);
  }
  return m;
}

std::string DayIndicatorText(int m) {
  if (m == 0) return {};
  std::string text = "+";  // built in steps: GCC 12 warns (-Wrestrict) on "+" + ... at -O3
  text += std::to_string(m * 24);
  text += 'h';
  return text;
}

bool ConvertMoment(std::string_view boxText, CChrono& moment, CChrono& timeOfDay) {
  moment.Clear();
  timeOfDay.Clear();

  // 1. Date part: the first 10 characters; time part: from the 12th character on.
  const std::string_view datePart = boxText.substr(0, 10);
  std::string timePart(boxText.size() > 11 ? boxText.substr(11) : std::string_view{});

  // 2. Normalise the time part by its length.
  switch (timePart.size()) {
    case 8:
      timePart += ".000";
      break;
    case 10:
      timePart += "00";
      break;
    case 11:
      timePart += "0";
      break;
    default:
      if (timePart.size() > 12) timePart.resize(12);
      break;
  }

  // 3. YYYYMMDD.
  std::string date;
  date.reserve(datePart.size());
  for (const char c : datePart) {
    if (c != '-') date += c;
  }

  // 4., 5. The two times.
  const bool momentParsed = moment.ParseDateTimeMs(date, timePart);
  const bool timeParsed = timeOfDay.ParseTimeMs(timePart);

  // 6. The day offset.
  const std::optional<int> day = RaceDayIndex(date);
  if (!day) {
    LogFormat("TSense", 0, "%s",
              Tr("### Caution: Box and Computer dates seem incompatible!",
                 "### Attention: Incompatibilité de date boîtier / ordinateur !"));
  } else if (*day > 0 && timeParsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:0:0.0", *day * 24);
    CChrono offset;
    offset.ParseTime(text);
    timeOfDay = timeOfDay + offset;
  }
  return momentParsed && timeParsed;
}
