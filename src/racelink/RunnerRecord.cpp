/*
 * Reads runner records in three tagged layouts and in the "RES:1" form, each layout being a table
 * of field descriptors that point into CRunnerRecord. ScanTaggedRecord walks one table with a
 * field cursor, needing a backslash before every field after the first, and reports how far it
 * got. ReadRes1Record splits the line into tokens and pairs them with the kv06 table without its
 * tag. Both write the distance directly, cut text fields to their widths and leave unread fields
 * at their defaults.
 */
#include "racelink/RunnerRecord.h"

#include <span>
#include <vector>

#include "platform/TextUtil.h"
#include "racelink/FieldScan.h"

using lumetra_racelink_detail::CFieldCursor;
using lumetra_racelink_detail::TokenInt;
using lumetra_racelink_detail::TokenReal;

namespace {

enum class EKind { kTag, kInt, kReal, kText };

// One field of a layout: its kind and where it goes in the record.
struct CRecordField {
  // number is set for kInt fields, text and width for kText fields; kTag and kReal use neither,
  // and the only kReal field is the distance.
  EKind kind;
  int CRunnerRecord::*number = nullptr;
  std::string CRunnerRecord::*text = nullptr;
  std::size_t width = 0;
};

constexpr CRecordField kTag{EKind::kTag};
constexpr CRecordField kPass{EKind::kInt, &CRunnerRecord::passNumber};
constexpr CRecordField kDistance{EKind::kReal};
constexpr CRecordField kNation{EKind::kText, nullptr, &CRunnerRecord::nation, kLongTextWidth};
constexpr CRecordField kRace{EKind::kText, nullptr, &CRunnerRecord::race, kLongTextWidth};
constexpr CRecordField kOverallRank{EKind::kInt, &CRunnerRecord::overallRank};
constexpr CRecordField kCategoryRank{EKind::kInt, &CRunnerRecord::categoryRank};
constexpr CRecordField kSexRank{EKind::kInt, &CRunnerRecord::sexRank};
constexpr CRecordField kBib{EKind::kInt, &CRunnerRecord::bib};
constexpr CRecordField kLastName{EKind::kText, nullptr, &CRunnerRecord::lastName, kLongTextWidth};
constexpr CRecordField kFirstName{EKind::kText, nullptr, &CRunnerRecord::firstName, kLongTextWidth};
constexpr CRecordField kSex{EKind::kText, nullptr, &CRunnerRecord::sex, kSexWidth};
constexpr CRecordField kSubCategory{EKind::kText, nullptr, &CRunnerRecord::subCategory,
                                    kSubCategoryWidth};
constexpr CRecordField kCategory{EKind::kText, nullptr, &CRunnerRecord::category, kCategoryWidth};
constexpr CRecordField kTeam{EKind::kText, nullptr, &CRunnerRecord::team, kLongTextWidth};
constexpr CRecordField kTime{EKind::kText, nullptr, &CRunnerRecord::time, kLongTextWidth};
constexpr CRecordField kReserved{EKind::kText, nullptr, &CRunnerRecord::reserved, kReservedWidth};
constexpr CRecordField kStatus{EKind::kInt, &CRunnerRecord::status};

// kv06 has 18 fields; kv05 drops race for 17, and kv04 also drops distance and nation for 15. The
// order here is the order on the line.
constexpr CRecordField kKv06Fields[] = {
    kTag,          kPass,     kDistance, kNation,   kRace,      kOverallRank,
    kCategoryRank, kSexRank,  kBib,      kLastName, kFirstName, kSex,
    kSubCategory,  kCategory, kTeam,     kTime,     kReserved,  kStatus};
constexpr CRecordField kKv05Fields[] = {
    kTag,      kPass, kDistance, kNation,    kOverallRank, kCategoryRank,
    kSexRank,  kBib,  kLastName, kFirstName, kSex,         kSubCategory,
    kCategory, kTeam, kTime,     kReserved,  kStatus};
constexpr CRecordField kKv04Fields[] = {
    kTag, kPass,        kOverallRank, kCategoryRank, kSexRank, kBib,      kLastName, kFirstName,
    kSex, kSubCategory, kCategory,    kTeam,         kTime,    kReserved, kStatus};

// A value outside the three named layouts falls through to kv06.
std::span<const CRecordField> FieldsOf(ERecordLayout layout) {
  switch (layout) {
    case ERecordLayout::kKv04:
      return kKv04Fields;
    case ERecordLayout::kKv05:
      return kKv05Fields;
    case ERecordLayout::kKv06:
      break;
  }
  return kKv06Fields;
}

const char* TagOf(ERecordLayout layout) {
  switch (layout) {
    case ERecordLayout::kKv04:
      return "kv04";
    case ERecordLayout::kKv05:
      return "kv05";
    case ERecordLayout::kKv06:
      break;
  }
  return "kv06";
}

// A text longer than its field is cut to the field's width.
void SetText(CRunnerRecord& record, const CRecordField& field, std::string_view value) {
  std::string& slot = record.*field.text;
  slot.assign(value);
  CutUtf8(slot, field.width);
}

// Drops any run of CR and LF bytes at the end, such as the "\n\r" the reader hands over.
std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// Backslash-separated tokens: two separators in a row give an empty token, a separator at the
// very end adds none.
std::vector<std::string_view> SplitTokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  // The text a, two backslashes, b, backslash gives "a", "" and "b"; an empty text gives no tokens
  // at all.
  while (!text.empty()) {
    const std::size_t separator = text.find('\\');
    tokens.push_back(text.substr(0, separator));
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 1);
  }
  return tokens;
}

}  // namespace

// 15 for kv04, 17 for kv05 and 18 for kv06, the tag included.
int TaggedFieldCount(ERecordLayout layout) {
  return static_cast<int>(FieldsOf(layout).size());
}

int ScanTaggedRecord(std::string_view line, ERecordLayout layout, CRunnerRecord& record,
                     bool& tagMatches) {
  // Reset first, since the decoder scans the same record with each layout in turn and a shorter
  // attempt must not keep fields from an earlier one.
  record = CRunnerRecord{};
  tagMatches = false;
  CFieldCursor cursor(line);
  int count = 0;
  for (const CRecordField& field : FieldsOf(layout)) {
    // Every field after the first must be preceded by one backslash; a missing one ends the scan
    // with the count so far.
    if (count > 0 && !cursor.Literal('\\')) break;
    bool read = false;
    std::string_view text;
    switch (field.kind) {
      case EKind::kReal:
        read = cursor.Real(record.distance);
        break;
      case EKind::kInt:
        read = cursor.Int(record.*field.number);
        break;
      case EKind::kTag:
        read = cursor.Text(text);
        // The tag counts as read even when it is another layout's tag; only tagMatches tells the
        // two apart.
        tagMatches = read && text == TagOf(layout);
        break;
      case EKind::kText:
        read = cursor.Text(text);
        if (read) SetText(record, field, text);
        break;
    }
    if (!read) break;
    ++count;
  }
  return count;
}

CRunnerRecord ReadRes1Record(std::string_view line) {
  constexpr std::size_t kHeadLength = 6;  // "RES:1" and one separator
  constexpr std::size_t kSkippedTokens = 2;
  CRunnerRecord record;
  line = WithoutLineEnd(line);
  // A line of six bytes or fewer, line end removed, has no tokens and gives the default record.
  if (line.size() <= kHeadLength) return record;
  const std::vector<std::string_view> tokens = SplitTokens(line.substr(kHeadLength));
  const std::span<const CRecordField> fields = std::span(kKv06Fields).subspan(1);  // no tag
  // Tokens 0 and 1 are skipped and token 2 goes to the pass number; the loop ends after the 17
  // fields or at the last token, so extra tokens are ignored and missing ones keep their defaults.
  for (std::size_t i = 0; i < fields.size() && kSkippedTokens + i < tokens.size(); ++i) {
    const CRecordField& field = fields[i];
    const std::string_view token = tokens[kSkippedTokens + i];
    switch (field.kind) {
      case EKind::kReal:
        record.distance = TokenReal(token);
        break;
      case EKind::kInt:
        record.*field.number = TokenInt(token);
        break;
      case EKind::kText:
        SetText(record, field, token);
        break;
      case EKind::kTag:
        break;
    }
  }
  return record;
}
