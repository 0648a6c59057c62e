/*
 * Turns box CSV lines into wire detections and counts the lines it cannot use. ReadBoxFile reads
 * with fgets into a fixed buffer and hands each piece to ParseBoxLine. ParseBoxLine strips the
 * line's tail, splits it on ";", checks the moment in the second field before the chip in the
 * first, and rebuilds the moment as "YYYY-MM-DD HH:MM:SS.fff". Each line lands in exactly one
 * bucket of CBoxFileContents: detections, markers, bad moments, bad chips or invalid.
 */
#include "BoxFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// The import reads with a 512-byte buffer.
constexpr int kLineBuffer = 512;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Leading decimal digits of text (at least one) within [low, high].
bool ReadNumber(std::string_view text, std::size_t& pos, long low, long high, long& value) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  // No digits, or more than 9, is a failure, which keeps every accepted run inside a long so
  // from_chars cannot overflow; "0000000001" has 10 digits and is refused even though its value is
  // 1.
  if (pos == start || pos - start > 9) return false;
  std::from_chars(text.data() + start, text.data() + pos, value);
  return value >= low && value <= high;
}

bool ReadFixed(std::string_view text, long low, long high, long& value) {
  std::size_t pos = 0;
  // The whole text must be the number: "07" gives 7, "7x" and "" fail.
  return ReadNumber(text, pos, low, high, value) && pos == text.size();
}

// Date "DD/MM/YYYY" taken by position: day, month, and the last 4 characters as the year.
bool ParseDate(std::string_view word, long& year, long& month, long& day) {
  if (word.size() < 10) return false;
  // Only the positions are read: "15/06/2024" gives day 15, month 6, year 2024; the characters at
  // indexes 2 and 5 are not looked at, and anything between the month and the last four characters
  // is skipped.
  return ReadFixed(word.substr(0, 2), 1, 31, day) && ReadFixed(word.substr(3, 2), 1, 12, month) &&
         ReadFixed(word.substr(word.size() - 4), 1900, 9999, year);
}

// Time "H:M:S.fraction"; the fraction is the text after the last ".", cut to 3 digits, and
// counts milliseconds as it stands (".5" is 5 ms), as the import reads it.
bool ParseTime(std::string_view word, long& hour, long& minute, long& second, long& millis) {
  std::size_t pos = 0;
  // word[pos++] steps past the ":" so the next ReadNumber starts on the minutes.
  if (!ReadNumber(word, pos, 0, 23, hour) || pos >= word.size() || word[pos++] != ':') return false;
  if (!ReadNumber(word, pos, 0, 59, minute) || pos >= word.size() || word[pos++] != ':') {
    return false;
  }
  // The "." after the seconds is only looked at, not consumed; the fraction is then taken from the
  // last "." in the word.
  if (!ReadNumber(word, pos, 0, 59, second) || pos >= word.size() || word[pos] != '.') {
    return false;
  }
  // rfind cannot miss here because word[pos] is a "."; "10:00:01.250" gives 250, "10:00:01.5"
  // gives 5, "10:00:01.2504" is cut to "250", and "10:00:01." fails since ReadNumber needs at
  // least one digit.
  const std::string_view fraction = word.substr(word.rfind('.') + 1).substr(0, 3);
  std::size_t fractionPos = 0;
  return ReadNumber(fraction, fractionPos, 0, 999, millis);
}

// The first two blank-separated words of text.
bool SplitTwoWords(std::string_view text, std::string_view& first, std::string_view& second) {
  std::string_view* words[] = {&first, &second};
  std::size_t pos = 0;
  // Each pass skips blanks, then takes the run of non-blanks; fewer than two words returns false,
  // and anything after the second word is ignored.
  for (std::string_view* word : words) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    if (pos == start) return false;
    *word = text.substr(start, pos - start);
  }
  return true;
}

// A decimal chip code, blanks around it allowed, that fits the wire's signed 32-bit "Chip".
bool ParseChip(std::string_view field, std::int64_t& chip) {
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  // Trims spaces and tabs on both ends; an empty or all-blank field fails.
  field = field.substr(first, field.find_last_not_of(" \t") + 1 - first);
  for (char c : field) {
    if (!IsDigit(c)) return false;
  }
  const std::size_t significant = field.find_first_not_of('0');
  // Leading zeros are dropped before the length check, so "0000001000" becomes 1000; an all-zero
  // field keeps its last "0" and yields chip 0.
  field = significant == std::string_view::npos ? field.substr(field.size() - 1)
                                                : field.substr(significant);
  std::int64_t value = 0;
  // At most 10 significant digits reach from_chars, so the int64 cannot overflow; 2147483648
  // passes this check and is then refused as too large for a signed 32-bit chip.
  if (field.size() > 10) return false;
  std::from_chars(field.data(), field.data() + field.size(), value);
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  chip = value;
  return true;
}

}  // namespace

EBoxLineKind ParseBoxLine(std::string line, CSimDetection& detection) {
  // The fgets newline and any CR, spaces or tabs at the end are removed before splitting, so a
  // trailing blank never becomes part of the last field.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.pop_back();
  }
  std::vector<std::string_view> fields;
  const std::string_view view(line);
  // When no ";" is left, semicolon is npos and substr takes the rest of the line; "a;b" gives two
  // fields and "a;" gives "a" and an empty field.
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = view.find(';', start);
    fields.push_back(view.substr(start, semicolon - start));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  // The "GMark-" test only applies to lines with fewer than 6 fields, so a marker-looking line
  // with 6 or more fields is parsed as a detection.
  if (fields.size() < 6)
    return line.starts_with("GMark-") ? EBoxLineKind::kMarker : EBoxLineKind::kInvalid;

  std::string_view dateWord, timeWord;
  long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
  // The moment is checked before the chip, so a line where both are unreadable counts as
  // kBadMoment.
  if (!SplitTwoWords(fields[1], dateWord, timeWord) || !ParseDate(dateWord, year, month, day) ||
      !ParseTime(timeWord, hour, minute, second, millis)) {
    return EBoxLineKind::kBadMoment;
  }
  if (!ParseChip(fields[0], detection.chip)) return EBoxLineKind::kBadChip;

  // Every value is range-checked before this point, so the formatted text is 23 characters and
  // fits the buffer.
  char moment[64];
  std::snprintf(moment, sizeof moment, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%03ld", year, month,
                day, hour, minute, second, millis);
  detection.moment = moment;
  detection.type = 2;
  return EBoxLineKind::kDetection;
}

bool ReadBoxFile(const std::string& path, CBoxFileContents& contents, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[kLineBuffer];
  // fgets keeps at most 511 bytes plus the terminator; the rest of a longer line comes back on the
  // next call and is parsed as a line of its own.
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    CSimDetection detection;
    // The std::string is built from the C string, so a NUL byte inside a line ends the text there.
    switch (ParseBoxLine(buffer, detection)) {
      case EBoxLineKind::kDetection:
        contents.detections.push_back(std::move(detection));
        break;
      case EBoxLineKind::kBadMoment:
        ++contents.badMoments;
        break;
      case EBoxLineKind::kBadChip:
        ++contents.badChips;
        break;
      case EBoxLineKind::kMarker:
        ++contents.markers;
        break;
      case EBoxLineKind::kInvalid:
        ++contents.invalid;
        break;
    }
  }
  // ferror is checked after the loop to tell a read error from end of file; on an error the pieces
  // read so far stay in contents, which is only ever appended to.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}
