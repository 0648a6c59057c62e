// Formatting of CChrono. Hand-written (no snprintf) so that Format stays far below its 200 ns
// budget; the output is byte for byte what the printf formats "%02ld:%02ld:%02ld.%02d" etc. give.

#include <time.h>

#include <ctime>

#include "core/Chrono.h"

namespace {

// A small fixed buffer; every text built here is well below its size.
class CTextBuilder {
 public:
  // Nothing checks the length against the buffer. The longest text built here is about 20
  // characters: a sign, at most 6 digits of hours from 32-bit seconds, and ":MM:SS.hh".
  void Put(char c) { m_buffer[m_length++] = c; }
  void PutText(const char* text) {
    while (*text != '\0') Put(*text++);
  }
  // printf "%0<width>lu" of a non-negative value.
  void PutNumber(uint64_t value, int width = 2) {
    // 20 digits hold any uint64_t in decimal.
    char digits[20];
    int count = 0;
    // The do-while writes at least one digit, so 0 prints as "0", or "00" at width 2.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    // Width is a minimum, as in printf: 7 gives "07", while 123 stays "123".
    for (int i = count; i < width; ++i) Put('0');
    while (count > 0) Put(digits[--count]);
  }
  void PutHms(uint64_t hours, uint64_t minutes, uint64_t seconds) {
    PutNumber(hours);
    Put(':');
    PutNumber(minutes);
    Put(':');
    PutNumber(seconds);
  }
  std::string Text() const { return std::string(m_buffer, static_cast<size_t>(m_length)); }

 private:
  char m_buffer[80];
  int m_length = 0;
};

// A duration split for printing: sign and magnitude. A value with non-negative seconds is taken
// as it is (unnormalised milliseconds print as "%02d" of millis / 10 would); a value with negative
// seconds is normalised to its total of milliseconds.
struct CDurationParts {
  bool negative = false;
  uint64_t seconds = 0;
  uint64_t millis = 0;
};

// Only negative seconds are normalised. For example, (-1, 500) gives a total of -500, so the sign
// is set with 0 s and 500 ms, and Format prints "-00:00:00.50". (5, 1500) is kept as it is and
// prints ".150".
CDurationParts SplitDuration(const CChrono& value) {
  CDurationParts parts;
  if (value.m_seconds >= 0) {
    parts.seconds = static_cast<uint64_t>(value.m_seconds);
    parts.millis = value.m_millis;
    return parts;
  }
  // The product is taken in 64 bits, so INT32_MIN * 1000 does not overflow.
  int64_t total = static_cast<int64_t>(value.m_seconds) * 1000 + value.m_millis;
  if (total < 0) {
    parts.negative = true;
    total = -total;
  }
  parts.seconds = static_cast<uint64_t>(total / 1000);
  parts.millis = static_cast<uint64_t>(total % 1000);
  return parts;
}

struct CHms {
  uint64_t hours;
  uint64_t minutes;
  uint64_t seconds;
};

// For example, 3725 splits into 1 h, 2 min and 5 s.
CHms SplitHms(uint64_t seconds) {
  return {seconds / 3600, (seconds % 3600) / 60, seconds % 60};
}

// The rounding of the three rounded formats: one more second when there are milliseconds,
// carried into the minutes and the hours.
CHms RoundedHms(const CDurationParts& parts) {
  // Any non-zero milliseconds add exactly one second, even 1 ms, and even millis of 1000 or more.
  // For example, 3599.001 becomes 00:59:60, then 01:00:00.
  CHms hms = SplitHms(parts.seconds);
  if (parts.millis != 0) hms.seconds += 1;
  // Because only one second is added, seconds reach at most 60 and then minutes at most 60, so
  // equality tests are enough.
  if (hms.seconds == 60) {
    hms.seconds = 0;
    hms.minutes += 1;
  }
  if (hms.minutes == 60) {
    hms.minutes = 0;
    hms.hours += 1;
  }
  return hms;
}

void StartSign(CTextBuilder& out, const CDurationParts& parts) {
  if (parts.negative) out.Put('-');
}

// m_seconds is taken as seconds since 1970. The result is false when localtime_r cannot break it
// down.
bool LocalTime(int32_t seconds, std::tm& local) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &local) != nullptr;
}

constexpr const char* kFrenchDays[] = {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"};
constexpr const char* kFrenchMonths[] = {"Janvier",   "Février", "Mars",     "Avril",
                                         "Mai",       "Juin",    "Juillet",  "Août",
                                         "Septembre", "Octobre", "Novembre", "Décembre"};

template <size_t N>
const char* NameAt(const char* const (&names)[N], int index) {
  // An index outside the table gives "" instead of reading past the array.
  return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "";
}

}  // namespace

std::string CChrono::Format() const {
  const CDurationParts parts = SplitDuration(*this);
  const CHms hms = SplitHms(parts.seconds);
  CTextBuilder out;
  StartSign(out, parts);
  out.PutHms(hms.hours, hms.minutes, hms.seconds);
  out.Put('.');
  // Hundredths are truncated, not rounded: 999 ms prints as ".99".
  out.PutNumber(parts.millis / 10);
  return out.Text();
}

std::string CChrono::FormatSeconds() const {
  const CDurationParts parts = SplitDuration(*this);
  const CHms hms = SplitHms(parts.seconds);
  CTextBuilder out;
  StartSign(out, parts);
  out.PutHms(hms.hours, hms.minutes, hms.seconds);
  return out.Text();
}

std::string CChrono::FormatRounded() const {
  const CDurationParts parts = SplitDuration(*this);
  const CHms hms = RoundedHms(parts);
  CTextBuilder out;
  StartSign(out, parts);
  out.PutHms(hms.hours, hms.minutes, hms.seconds);
  return out.Text();
}

std::string CChrono::FormatRoundedDays() const {
  const CDurationParts parts = SplitDuration(*this);
  const CHms hms = RoundedHms(parts);
  CTextBuilder out;
  StartSign(out, parts);
  // Whole days are printed as hours, with no padding. For example, 50:03:04 prints as "+48h
  // 02:03:04". A negative value puts '-' before the '+'.
  const uint64_t days = hms.hours / 24;
  if (days != 0) {
    out.Put('+');
    out.PutNumber(days * 24, 1);
    out.PutText("h ");
  }
  out.PutHms(hms.hours % 24, hms.minutes, hms.seconds);
  return out.Text();
}

// Each field is at least two digits, and then leading zeros are cut. For example, 00:05:07 gives
// "000507", which becomes "507".
std::string CChrono::FormatCompact() const {
  const CDurationParts parts = SplitDuration(*this);
  const CHms hms = RoundedHms(parts);
  CTextBuilder digits;
  digits.PutNumber(hms.hours);
  digits.PutNumber(hms.minutes);
  digits.PutNumber(hms.seconds);
  std::string text = digits.Text();
  const size_t firstKept = text.find_first_not_of('0');
  // A value that rounds to zero is all zeros, so the whole text is erased and the result is "". A
  // negative sign is added after the cut, so -5 s gives "-5".
  text.erase(0, firstKept == std::string::npos ? text.size() : firstKept);
  if (parts.negative) text.insert(text.begin(), '-');
  return text;
}

// An unset value, or one localtime_r refuses, still gets the millisecond part appended after
// "00:00:00".
std::string CChrono::FormatClock() const {
  std::tm local{};
  CTextBuilder out;
  if (IsSet() && LocalTime(m_seconds, local)) {
    out.PutHms(static_cast<uint64_t>(local.tm_hour), static_cast<uint64_t>(local.tm_min),
               static_cast<uint64_t>(local.tm_sec));
  } else {
    out.PutText("00:00:00");
  }
  out.Put('.');
  out.PutNumber(m_millis / 10u);
  return out.Text();
}

std::string CChrono::FormatClockSeconds() const {
  std::tm local{};
  if (!IsSet() || !LocalTime(m_seconds, local)) return "00:00:00";
  CTextBuilder out;
  out.PutHms(static_cast<uint64_t>(local.tm_hour), static_cast<uint64_t>(local.tm_min),
             static_cast<uint64_t>(local.tm_sec));
  return out.Text();
}

// Unlike the clock formats, an unset value is not special-cased: it is shown as the local date of
// second 0.
std::string CChrono::FormatFrenchDate() const {
  std::tm local{};
  if (!LocalTime(m_seconds, local)) return {};
  // "%s %02d %s %4d"
  std::string text = NameAt(kFrenchDays, local.tm_wday);
  text += ' ';
  CTextBuilder day;
  day.PutNumber(static_cast<uint64_t>(local.tm_mday));
  text += day.Text();
  text += ' ';
  text += NameAt(kFrenchMonths, local.tm_mon);
  text += ' ';
  const int year = local.tm_year + 1900;
  CTextBuilder yearText;
  // The sign counts in the width of 4, as with "%4d". For example, year -5 gives "  -5".
  if (year < 0) yearText.Put('-');
  yearText.PutNumber(static_cast<uint64_t>(year < 0 ? -static_cast<int64_t>(year) : year), 1);
  const std::string digits = yearText.Text();
  if (digits.size() < 4) text.append(4 - digits.size(), ' ');
  text += digits;
  return text;
}
