#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/Chrono.h"

// Race days and day offset.
//
// D0..D3 are process-wide texts "YYYYMMDD"; each is replaced whole under a lock, so a box thread
// may read them through ConvertMoment while the main thread rewrites them. "GDaysToAdd" lives in
// AppSettings() (base/).

// D<k> for k = 0..3 ("" before SetReferenceDates, and for any other k).
std::string ReferenceDate(int k);

// D<k> = the local date of today + (k - m) days, m = "GDaysToAdd" when above 0, else 0; so
// today is D<m>. All four dates are set on every call.
void SetReferenceDates();
// Test seam: as SetReferenceDates with "now" given.
void SetReferenceDates(std::time_t now);

// The index 0-3 of the first of D0..D3 equal to the text byte for byte, or none (a date not yet
// set matches nothing).
std::optional<int> RaceDayIndex(std::string_view yyyymmdd);

// Today's local date "%4d%02d%02d".
std::string LocalDateText(std::time_t now);

// m = RaceDayIndex(today), or 0 when none. When m differs from "GDaysToAdd", stores it in
// AppSettings() and writes it to the settings file. Returns m; the window shows
// DayIndicatorText(m).
int UpdateDaysToAdd();
// Test seam: as UpdateDaysToAdd with "now" given.
int UpdateDaysToAdd(std::time_t now);

// The main window's day indicator: "" when m is 0 (the indicator is hidden), else "+%dh" with
// m x 24.
std::string DayIndicatorText(int m);

// Converts a box date-time text "YYYY-MM-DD?HH:MM:SS[.f{1,3}]" into the absolute moment and the
// time of day with the day offset of its race day. Both outputs are cleared first, so a part
// that does not parse leaves its time unset (and an unset time of day gets no offset: a later
// race day would otherwise turn it into 24:00:00). A date that is none of D0..D3 logs the caution
// at level 0 and adds no offset. Returns true when both times parsed.
bool ConvertMoment(std::string_view boxText, CChrono& moment, CChrono& timeOfDay);

// The list that offers "GDaysToAdd" (configuration) and the day correction (manual insertion),
// in index order: 0 to 3 days added.
inline constexpr const char* kDaysToAddChoices[] = {
    "Use today times", "Add 24 hours to times", "Add 48 hours to times", "Add 72 hours to times"};
inline constexpr int kDaysToAddChoiceCount = 4;
