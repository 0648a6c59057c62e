// Parsing of CChrono. The parsers follow sscanf forms ("%ld:%ld:%ld.%ld", ...) but are
// hand-written (see ScanFields.h): no sscanf, no allocation, no out-of-bounds read, no overflow.

#include <time.h>

#include <ctime>

#include "core/Chrono.h"
#include "core/ScanFields.h"

using lumetra_core_detail::CScanCursor;
using lumetra_core_detail::CScannedInt;
using lumetra_core_detail::HmsToSeconds;
using lumetra_core_detail::ScanFourFields;

namespace {

// ParseTime's fraction (hundredths) as milliseconds: 1 or 2 digits give value x 10;
// 3 or more digits keep their first two digits. A '-' sign fails.
bool HundredthsFractionToMillis(const CScannedInt& fraction, uint16_t& millis) {
  if (fraction.negative) return false;
  int hundredths = fraction.digits[0] - '0';
  if (fraction.count >= 2) hundredths = hundredths * 10 + (fraction.digits[1] - '0');
  millis = static_cast<uint16_t>(hundredths * 10);
  return true;
}

struct CDateTimeFields {
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  int64_t hour = 0;
  int64_t minute = 0;
  int64_t second = 0;
};

// "%4d%02d%02d": 3 fields required.
bool ScanDate(std::string_view date, CDateTimeFields& out) {
  CScanCursor cursor(date);
  CScannedInt year;
  CScannedInt month;
  CScannedInt day;
  if (!cursor.Int(year, 4) || !cursor.Int(month, 2) || !cursor.Int(day, 2)) return false;
  return year.ToInt64(out.year) && month.ToInt64(out.month) && day.ToInt64(out.day);
}

// "%02d%02d%02d", then (withFraction) ".%d": 3 or 4 fields required.
bool ScanCompactTime(std::string_view time, CDateTimeFields& out, CScannedInt* fraction) {
  CScanCursor cursor(time);
  CScannedInt hour;
  CScannedInt minute;
  CScannedInt second;
  if (!cursor.Int(hour, 2) || !cursor.Int(minute, 2) || !cursor.Int(second, 2)) return false;
  if (fraction != nullptr && (!cursor.Literal('.') || !cursor.Int(*fraction))) return false;
  return hour.ToInt64(out.hour) && minute.ToInt64(out.minute) && second.ToInt64(out.second);
}

bool InRange(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

bool FieldsValid(const CDateTimeFields& f) {
  return f.year >= 1900 && f.year <= 9999 && InRange(f.month, 1, 12) && InRange(f.day, 1, 31) &&
         InRange(f.hour, 0, 23) && InRange(f.minute, 0, 59) && InRange(f.second, 0, 59);
}

// Local date-time with automatic daylight saving (mktime, tm_isdst = -1) to seconds since 1970,
// low 32 bits. Fails when mktime fails or moves the calendar date (31/02 is not 3 March).
bool LocalDateTimeToSeconds(const CDateTimeFields& f, int32_t& out) {
  std::tm wanted{};
  wanted.tm_year = static_cast<int>(f.year - 1900);
  wanted.tm_mon = static_cast<int>(f.month - 1);
  wanted.tm_mday = static_cast<int>(f.day);
  wanted.tm_hour = static_cast<int>(f.hour);
  wanted.tm_min = static_cast<int>(f.minute);
  wanted.tm_sec = static_cast<int>(f.second);
  wanted.tm_isdst = -1;
  std::tm converted = wanted;
  const std::time_t t = std::mktime(&converted);
  if (t == static_cast<std::time_t>(-1)) {
    // -1 is also 1969-12-31 23:59:59 UTC: accept it only when it really is the wanted time.
    if (localtime_r(&t, &converted) == nullptr || converted.tm_hour != wanted.tm_hour ||
        converted.tm_min != wanted.tm_min || converted.tm_sec != wanted.tm_sec) {
      return false;
    }
  }
  if (converted.tm_year != wanted.tm_year || converted.tm_mon != wanted.tm_mon ||
      converted.tm_mday != wanted.tm_mday) {
    return false;
  }
  out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
  return true;
}

}  // namespace

bool CChrono::ParseTime(std::string_view text) {
  // "%ld:%ld:%ld.%ld" and "%ld.%ld.%ld.%ld" (4 fields) win over "%ld.%ld.%ld" and
  // "%ld:%ld:%ld" (3 fields). The first separator decides which family can match at all, so one
  // scan per family gives the count that sscanf would return for both of its forms.
  CScannedInt fields[4];
  int count = ScanFourFields(text, ':', fields);
  if (count < 3) count = ScanFourFields(text, '.', fields);
  if (count < 3) return false;
  uint16_t millis = 0;
  if (count == 4 && !HundredthsFractionToMillis(fields[3], millis)) return false;
  int32_t seconds = 0;
  if (!HmsToSeconds(fields, 0, seconds)) return false;
  m_seconds = seconds;
  m_millis = millis;
  return true;
}

bool CChrono::ParseTimeMs(std::string_view text) {
  CScannedInt fields[4];
  int count = ScanFourFields(text, ':', fields);
  if (count < 3) count = ScanFourFields(text, '.', fields);
  if (count != 4 || fields[3].negative) return false;
  // The fraction kept in 16 bits; whole thousands carried into the seconds. The minute and hour
  // carries do not change (h*60 + m)*60 + s, so only the sum is computed.
  const uint16_t fraction = fields[3].Low16();
  int32_t seconds = 0;
  if (!HmsToSeconds(fields, fraction / 1000, seconds)) return false;
  m_seconds = seconds;
  m_millis = static_cast<uint16_t>(fraction % 1000);
  return true;
}

bool CChrono::ParseDateTime(std::string_view date, std::string_view time, int hundredths) {
  CDateTimeFields fields;
  if (!ScanDate(date, fields) || !ScanCompactTime(time, fields, nullptr)) return false;
  if (!FieldsValid(fields) || hundredths < 0 || hundredths > 99) return false;
  int32_t seconds = 0;
  if (!LocalDateTimeToSeconds(fields, seconds)) return false;
  m_seconds = seconds;
  m_millis = static_cast<uint16_t>(hundredths * 10);
  return true;
}

bool CChrono::ParseDateTimeMs(std::string_view date, std::string_view time) {
  CDateTimeFields fields;
  if (!ScanDate(date, fields)) return false;
  CScannedInt fraction;
  CScannedInt hms[4];
  if (ScanFourFields(time, ':', hms) == 4) {
    if (!hms[0].ToInt64(fields.hour) || !hms[1].ToInt64(fields.minute) ||
        !hms[2].ToInt64(fields.second)) {
      return false;
    }
    fraction = hms[3];
  } else if (!ScanCompactTime(time, fields, &fraction)) {
    return false;
  }
  int64_t millis = 0;
  if (!fraction.ToInt64(millis) || !InRange(millis, 0, 999)) return false;
  if (!FieldsValid(fields)) return false;
  int32_t seconds = 0;
  if (!LocalDateTimeToSeconds(fields, seconds)) return false;
  m_seconds = seconds;
  m_millis = static_cast<uint16_t>(millis);
  return true;
}
