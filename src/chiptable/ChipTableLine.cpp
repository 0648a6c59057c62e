/*
 * Reads one chip table line into a chip text and a bib number. The line is cut at its first NUL
 * and split into two tokens, first at blanks and, failing that, at a semicolon. Then each token is
 * tried as a bib: ReadBibToken strips quotes, cuts trailing decimals and separators, and accepts
 * only decimal digits that fit in int32. The first token wins when both read as bibs, and the chip
 * is the other token.
 */
#include "chiptable/ChipTableLine.h"

#include <limits>

#include "chiptable/ChipTableSnapshot.h"
#include "platform/TextUtil.h"

namespace {

// Drops everything from the last occurrence of the character on, when there is one.
std::string_view CutAtLast(std::string_view text, char c) {
  const std::size_t at = text.rfind(c);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && IsBlank(text[from])) ++from;
  return from;
}

std::size_t SkipNonBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && !IsBlank(text[from])) ++from;
  return from;
}

// Each token must be non-empty and at most kMaxChipTableToken bytes long.
bool IsTokenSize(std::string_view token) {
  return !token.empty() && token.size() <= kMaxChipTableToken;
}

// Only the first two blank-separated tokens count: "  A1B2  17 x" gives "A1B2" and "17". "A1B2;17"
// has no second token, so the semicolon split is tried next.
bool SplitAtBlanks(std::string_view line, std::string_view& first, std::string_view& second) {
  const std::size_t firstStart = SkipBlanks(line, 0);
  const std::size_t firstEnd = SkipNonBlanks(line, firstStart);
  const std::size_t secondStart = SkipBlanks(line, firstEnd);
  const std::size_t secondEnd = SkipNonBlanks(line, secondStart);
  const std::string_view a = line.substr(firstStart, firstEnd - firstStart);
  const std::string_view b = line.substr(secondStart, secondEnd - secondStart);
  if (!IsTokenSize(a) || !IsTokenSize(b)) return false;
  first = a;
  second = b;
  return true;
}

bool SplitAtSemicolon(std::string_view line, std::string_view& first, std::string_view& second) {
  const std::size_t firstStart = SkipBlanks(line, 0);
  const std::size_t semicolon = line.find(';', firstStart);
  if (semicolon == std::string_view::npos) return false;
  const std::size_t secondStart = SkipBlanks(line, semicolon + 1);
  const std::size_t secondEnd = SkipNonBlanks(line, secondStart);
  // The first token runs from its first non-blank to the semicolon and keeps any blanks inside it.
  const std::string_view a = line.substr(firstStart, semicolon - firstStart);
  const std::string_view b = line.substr(secondStart, secondEnd - secondStart);
  if (!IsTokenSize(a) || !IsTokenSize(b)) return false;
  first = a;
  second = b;
  return true;
}

}  // namespace

bool ReadBibToken(std::string_view token, int32_t& bib) {
  while (!token.empty() && token.front() == '"') token.remove_prefix(1);
  while (!token.empty() && token.back() == '"') token.remove_suffix(1);
  // Cut at the last comma, then the last dot, then the last semicolon: "17.0" gives 17, "1,5"
  // gives 1, and "17;" gives 17.
  token = CutAtLast(CutAtLast(CutAtLast(token, ','), '.'), ';');
  if (token.empty()) return false;
  int64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the int64 value never grows past int32 range: "2147483648" is
    // refused.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  bib = static_cast<int32_t>(value);
  return true;
}

bool SplitChipTableLine(std::string_view line, std::string_view& first, std::string_view& second) {
  return SplitAtBlanks(line, first, second) || SplitAtSemicolon(line, first, second);
}

bool ParseChipTableLine(std::string_view line, std::string_view& chip, int32_t& bib) {
  line = line.substr(0, line.find('\0'));
  std::string_view first;
  std::string_view second;
  if (!SplitChipTableLine(line, first, second)) return false;
  int32_t firstBib = 0;
  int32_t secondBib = 0;
  const bool firstIsBib = ReadBibToken(first, firstBib);
  const bool secondIsBib = ReadBibToken(second, secondBib);
  // A line with no numeric token holds no bib and is rejected.
  if (!firstIsBib && !secondIsBib) return false;
  // When both tokens are numbers the first is the bib.
  const std::string_view rowChip = firstIsBib ? second : first;
  // A chip longer than kMaxChipLength rejects the whole line, leaving chip and bib untouched.
  if (rowChip.size() > static_cast<std::size_t>(kMaxChipLength)) return false;
  chip = rowChip;
  bib = firstIsBib ? firstBib : secondBib;
  return true;
}
