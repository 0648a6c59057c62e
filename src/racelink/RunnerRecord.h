#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A runner result as the race-management program sends it. Text fields hold at most their
// width in bytes; longer ones are cut there.
inline constexpr std::size_t kLongTextWidth = 255;  // names, team, time, nation, race
inline constexpr std::size_t kSexWidth = 19;
inline constexpr std::size_t kSubCategoryWidth = 19;
inline constexpr std::size_t kCategoryWidth = 49;
inline constexpr std::size_t kReservedWidth = 19;

struct CRunnerRecord {
  int passNumber = 0;
  double distance = 0;
  std::string nation, race;
  int overallRank = 0;  // 0: no rank
  int categoryRank = 0;
  int sexRank = 0;
  int bib = 0;
  std::string lastName, firstName, sex, subCategory, category, team;
  std::string time;  // "00:00:00": no time
  std::string reserved;
  int status = 0;
};

// The three tagged layouts, in the order they are tried.
enum class ERecordLayout { kKv04, kKv05, kKv06 };

// Reads a line in one tagged layout: backslash-separated fields in that layout's order,
// where a text field needs at least one byte. Gives the number of fields read before the
// first that did not read (all of them for a complete record); the record is taken only
// when that is the layout's whole count and the first field is its tag.
int ScanTaggedRecord(std::string_view line, ERecordLayout layout, CRunnerRecord& record,
                     bool& tagMatches);
int TaggedFieldCount(ERecordLayout layout);

// Reads a "RES:1" record: the line after its first six bytes, without its line end, split at
// every backslash; tokens 3 to 19 in the kv06 order without its tag. Missing tokens read as
// empty texts and 0, numbers that do not read as 0.
CRunnerRecord ReadRes1Record(std::string_view line);
