/*
 * Builds a result line by collecting fields in layout order into a vector, then joining them with
 * backslashes. For example, kv04 has 15 fields, kv05 has 17, kv06 has 18 and RES:1 has 20.
 */
#include "ResultRecord.h"

#include <cstdio>
#include <vector>

namespace {

// Up to three decimals, trailing zeros dropped but one kept: 10.0, 21.098.
std::string DistanceText(double km) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", km);
  std::string result = text;
  // For example, 10 prints as "10.000" and trims to "10.0", while 5.25 becomes "5.250" and then
  // "5.25".
  while (result.size() > 1 && result.back() == '0' && result[result.size() - 2] != '.') {
    result.pop_back();
  }
  return result;
}

std::string Join(const std::vector<std::string>& fields) {
  // fields is never empty, because the layout switch always adds the tag first.
  std::string line = fields.front();
  for (std::size_t i = 1; i < fields.size(); ++i) line += '\\' + fields[i];
  return line;
}

}  // namespace

std::string FormatResultRecord(EResultLayout layout, const CResultRecord& r) {
  const bool hasDistance = layout != EResultLayout::kKv04;
  const bool hasRace = layout == EResultLayout::kKv06 || layout == EResultLayout::kRes1;

  std::vector<std::string> fields;
  switch (layout) {
    case EResultLayout::kKv04:
      fields = {"kv04"};
      break;
    case EResultLayout::kKv05:
      fields = {"kv05"};
      break;
    case EResultLayout::kKv06:
      fields = {"kv06"};
      break;
    case EResultLayout::kRes1:
      // "RES:1", one separator, then the two leading tokens.
      fields = {"RES:1", r.leading1, r.leading2};
      break;
  }
  fields.push_back(std::to_string(r.pass));
  if (hasDistance) {
    fields.push_back(DistanceText(r.distance));
    fields.push_back(r.nation);
  }
  if (hasRace) fields.push_back(r.race);
  // The ranks and bib, then the texts, follow in the same order in every layout.
  for (int number : {r.overallRank, r.categoryRank, r.sexRank, r.bib}) {
    fields.push_back(std::to_string(number));
  }
  for (const std::string* text : {&r.lastName, &r.firstName, &r.sex, &r.subCategory, &r.category,
                                  &r.team, &r.time, &r.reserved}) {
    fields.push_back(*text);
  }
  fields.push_back(std::to_string(r.status));
  return Join(fields);
}
