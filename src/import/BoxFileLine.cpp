/*
 * Turns one trimmed line of a box file into a CBoxFileLine. A line starting "GMark-" goes to the
 * marker reader; any other line is split on ";" and its second field is read as a date and a time.
 * Each numeric piece is checked for digits only before it is converted, and any rejected piece
 * leaves the kind at kInvalid. The string_view fields of the result point into the text passed in,
 * so that text must outlive the result.
 */
#include "import/BoxFileLine.h"

#include <array>
#include <charconv>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A run of 1-9 digits as a number; false on anything else.
bool Number(std::string_view text, int& value) {
  // The nine-digit cap keeps from_chars within int range: 999999999 is below 2147483647, so the
  // value never overflows.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table index needs a month from 1 to 12. ReadDate checks that range first, and && stops
  // before this call when the month is bad.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// DD/MM/YYYY by position: day in characters 1-2, month in 4-5, year in the last 4.
bool ReadDate(std::string_view text, CBoxFileLine& out) {
  // The separator characters at positions 2 and 5 are not checked. "29/02/2023" is rejected
  // because February 2023 has 28 days.
  if (text.size() < 8) return false;
  if (!Number(text.substr(0, 2), out.day) || !Number(text.substr(3, 2), out.month) ||
      !Number(text.substr(text.size() - 4), out.year)) {
    return false;
  }
  return out.year >= 1970 && out.month >= 1 && out.month <= 12 && out.day >= 1 &&
         out.day <= DaysInMonth(out.year, out.month);
}

// HH:MM:SS.fff; a fraction of more than 3 digits is cut to 3 and read as milliseconds.
bool ReadTime(std::string_view text, CChrono& out) {
  // rfind takes the last point. A time without a point, or with an empty fraction, is rejected.
  const std::size_t point = text.rfind('.');
  if (point == std::string_view::npos) return false;
  std::string_view fraction = text.substr(point + 1);
  // Example: "12:34:56.7891" keeps "789", which gives 45296 seconds (12*3600 + 34*60 + 56) and 789
  // ms.
  if (fraction.size() > 3) fraction = fraction.substr(0, 3);
  const std::string_view hms = text.substr(0, point);
  const std::size_t first = hms.find(':');
  const std::size_t second = first == std::string_view::npos ? first : hms.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  int hours = 0, minutes = 0, seconds = 0, millis = 0;
  if (!Number(hms.substr(0, first), hours) ||
      !Number(hms.substr(first + 1, second - first - 1), minutes) ||
      !Number(hms.substr(second + 1), seconds) || !Number(fraction, millis)) {
    return false;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  out = CChrono(hours * 3600 + minutes * 60 + seconds, static_cast<uint16_t>(millis));
  return true;
}

// The first two blank-separated words.
void TwoWords(std::string_view text, std::string_view& first, std::string_view& second) {
  auto skip = [&](std::size_t from) {
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
    return from;
  };
  auto word = [&](std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    return end;
  };
  const std::size_t a = skip(0);
  const std::size_t aEnd = word(a);
  const std::size_t b = skip(aEnd);
  first = text.substr(a, aEnd - a);
  // When the text holds only one word, second is empty, and ReadTime then rejects it.
  second = text.substr(b, word(b) - b);
}

CBoxFileLine ReadMarker(std::string_view rest) {
  CBoxFileLine line;
  int hours = 0, minutes = 0, seconds = 0;
  // The first eight characters must be digits, followed by two-digit hours, minutes and seconds at
  // offsets 8, 10 and 12. The text begins after one more character, at offset 15.
  if (rest.size() < 14 || !Number(rest.substr(0, 8), hours) || !Number(rest.substr(8, 2), hours) ||
      !Number(rest.substr(10, 2), minutes) || !Number(rest.substr(12, 2), seconds)) {
    return line;
  }
  line.kind = EBoxFileLine::kMarker;
  line.markerDate = rest.substr(0, 8);
  line.markerTime = rest.substr(8, 6);
  line.markerText = rest.size() > 15 ? rest.substr(15) : std::string_view();
  line.markerSeconds = hours * 3600 + minutes * 60 + seconds;
  return line;
}

}  // namespace

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

CBoxFileLine ReadBoxFileLine(std::string_view text) {
  if (text.starts_with("GMark-")) return ReadMarker(text.substr(6));
  CBoxFileLine line;
  std::array<std::string_view, 2> fields;
  std::size_t count = 0;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = text.find(';', begin);
    if (count < fields.size()) {
      // Only the first two fields are kept. The loop still runs to the end to count the fields, so
      // six fields means at least five semicolons.
      fields[count] = text.substr(begin, end == std::string_view::npos ? end : end - begin);
    }
    ++count;
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  if (count < 6) return line;
  std::string_view date;
  std::string_view time;
  TwoWords(fields[1], date, time);
  if (!ReadDate(date, line) || !ReadTime(time, line.timeOfDay)) return line;
  line.kind = EBoxFileLine::kDetection;
  line.chip = fields[0];
  return line;
}
