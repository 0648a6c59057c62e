/*
 * Builds the display texts and template fields of one runner's record: ordinals in French or
 * English, initials that keep whole UTF-8 characters, padded name and time columns, and ranked or
 * unranked result fields. AppendIdentityFields and AppendResultFields push name/value pairs onto a
 * CFieldList in a fixed order, drawing on the text helpers above them.
 */
#include "racelink/RecordTexts.h"

#include <charconv>
#include <cstdlib>

#include "base/FormatText.h"
#include "base/Language.h"

namespace {

constexpr std::string_view kNoTime = "00:00:00";

// Bytes of the UTF-8 character that starts at text[i]; 1 for a byte that starts none.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // Lead bytes 0xC2–0xDF start 2 bytes, 0xE0–0xEF 3 and 0xF0–0xF7 4; a truncated or malformed
  // sequence counts as one byte, so the caller always advances.
  const std::size_t length = lead >= 0xF0 && lead < 0xF8   ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 1;
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// "%.1f" in every locale: the program's numeric locale may use a decimal comma.
std::string OneDecimal(double value) {
  char buffer[400];  // the longest double in fixed notation has 309 digits before the point
  // For example 12.34 gives "12.3"; a failed conversion gives "0.0".
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  if (error != std::errc()) return "0.0";
  return std::string(buffer, end);
}

}  // namespace

std::string OrdinalText(int rank, std::string_view sex) {
  if (IsFrenchLanguage()) {
    // Rank 0 prints a question mark; only rank 1 takes a sex-specific French form.
    if (rank == 0) return "?ème";
    if (rank == 1 && sex.starts_with('F')) return "1ère";
    if (rank == 1 && sex.starts_with('M')) return "1er";
    return FormatText("%dème", rank);
  }
  if (rank == 0) return "?th";
  // Chosen by the last digit: 22 gives "22nd" and 40 gives "40th".
  switch (std::abs(rank % 10)) {  // the last digit of a negative rank too
    case 1:
      return FormatText("%dst", rank);
    case 2:
      return FormatText("%dnd", rank);
    case 3:
      return FormatText("%drd", rank);
    default:
      break;
  }
  return FormatText("%dth", rank);
}

std::string FirstNameInitials(std::string_view firstName) {
  std::string initials;
  bool wordStart = true;
  for (std::size_t i = 0; i < firstName.size();) {
    const char c = firstName[i];
    // Space, dot and hyphen each start a new word, so "jean-paul" gives "J.P." and "Anne Marie"
    // gives "A.M.".
    if (c == ' ' || c == '.' || c == '-') {
      wordStart = true;
      ++i;
      continue;
    }
    if (!wordStart) {
      ++i;
      continue;
    }
    // A whole character, so that an accented initial stays readable.
    const std::size_t length = CharacterLength(firstName, i);
    // Only an ASCII lowercase first byte is raised; a multi-byte initial is copied as it is, so
    // "élise" gives "é.".
    initials += UpperAscii(c);
    initials.append(firstName.substr(i + 1, length - 1));
    initials += '.';
    wordStart = false;
    i += length;
  }
  return initials;
}

std::string RunnerText(const CRunnerRecord& record) {
  // %-30s pads to 30 bytes but keeps a longer name whole.
  return FormatText("%-30s", (record.firstName + " " + record.lastName).c_str());
}

std::string TimeText(const CRunnerRecord& record) {
  // The zero time shows as eight blanks, the same width as a real time.
  return record.time == kNoTime ? std::string(8, ' ') : record.time;
}

std::string PassText(const CRunnerRecord& record) {
  // The first pass shows a dot; pass 3 shows "p3".
  return record.passNumber == 1 ? "." : FormatText("p%d", record.passNumber);
}

std::string RankText(const CRunnerRecord& record) {
  // Unranked records show only sex and category; otherwise the overall, sex and category ordinals,
  // the last followed by the subcategory.
  if (record.overallRank == 0) return record.sex + " - " + record.category;
  return OrdinalText(record.overallRank, record.sex) + " - " +
         OrdinalText(record.sexRank, record.sex) + " " + record.sex + " - " +
         OrdinalText(record.categoryRank, record.sex) + " " + record.subCategory;
}

void AppendIdentityFields(const CRunnerRecord& record, CFieldList& fields) {
  fields.emplace_back("NUMBER", std::to_string(record.bib));
  fields.emplace_back("LASTNAME", record.lastName);
  fields.emplace_back("FIRSTNAME", record.firstName);
  fields.emplace_back("IFIRSTNAME", FirstNameInitials(record.firstName));
  fields.emplace_back("NATION", record.nation);
  fields.emplace_back("TEAM", record.team);
  fields.emplace_back("RACE", record.race);
}

void AppendResultFields(const CRunnerRecord& record, CFieldList& fields) {
  fields.emplace_back("PASS", std::to_string(record.passNumber));
  fields.emplace_back("DIST", OneDecimal(record.distance));
  // Unranked records get no CLT fields and no SCLT-GAL, and SCLT-SEX and SCLT-CAT carry the sex
  // and category texts instead of numbers.
  if (record.overallRank != 0) {
    fields.emplace_back("CLT-GAL", OrdinalText(record.overallRank, record.sex));
    fields.emplace_back("CLT-SEX", OrdinalText(record.sexRank, record.sex));
    fields.emplace_back("CLT-CAT", OrdinalText(record.categoryRank, record.sex));
    fields.emplace_back("SCLT-GAL", std::to_string(record.overallRank));
    fields.emplace_back("SCLT-SEX", std::to_string(record.sexRank));
    fields.emplace_back("SCLT-CAT", std::to_string(record.categoryRank));
  } else {
    fields.emplace_back("SCLT-SEX", record.sex);
    fields.emplace_back("SCLT-CAT", record.category);
  }
  fields.emplace_back("SEX", record.sex);
  fields.emplace_back("SCAT", record.subCategory);
  fields.emplace_back("CAT", record.category);
  fields.emplace_back("TIME", TimeText(record));
}
