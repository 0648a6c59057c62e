/*
 * Parses the --runners file into a bib-keyed map. Each non-blank, non-comment line is split on
 * ';', trimmed, and checked field by field against kTextFields, with defaults for empty optional
 * fields. The first bad line or duplicate bib stops loading with a path:line reason, and runners
 * keeps the lines read before it.
 */
#include "RunnersFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxFields = 10;

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For example, "  Anna \t" gives "Anna", and an all-blank field gives an empty view.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    const auto semicolon = line.find(';');
    // Every ';' yields one more field, so "12;Ann;Lee;" gives four fields, the last one empty (the
    // team then takes its default).
    fields.emplace_back(Trimmed(line.substr(0, semicolon)));
    if (semicolon == std::string_view::npos) return fields;
    line.remove_prefix(semicolon + 1);
  }
}

bool ParseBib(const std::string& text, int& bib) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bib);
  // from_chars rejects a '+' sign, spaces and values past the int range; the check on bib refuses
  // negatives.
  return ec == std::errc() && end == text.data() + text.size() && bib >= 0;
}

bool ParseDistance(const std::string& text, double& distance) {
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // !(parsed >= 0.0) also catches NaN, and "inf" fails the upper bound.
  if (text.empty() || end != text.c_str() + text.size() || !(parsed >= 0.0) || parsed > 1000.0) {
    return false;
  }
  distance = parsed;
  return true;
}

struct CTextField {
  const char* name;
  std::string CRunner::*field;
  std::size_t width;
  const char* fallback;  // nullptr: required
};

// In file order, after the bib.
constexpr CTextField kTextFields[] = {
    {"first name", &CRunner::firstName, kNameWidth, nullptr},
    {"last name", &CRunner::lastName, kNameWidth, nullptr},
    {"team", &CRunner::team, kNameWidth, "Independent"},
    {"race", &CRunner::race, kNameWidth, "Race"},
    {"sex", &CRunner::sex, kSexWidth, "M"},
    {"category", &CRunner::category, kCategoryWidth, "Senior"},
    {"sub-category", &CRunner::subCategory, kSexWidth, ""},  // default depends on the sex
    {"nation", &CRunner::nation, kNameWidth, "FRA"},
};

// Fills runner from the fields of one line; false with the reason.
bool ParseRunner(const std::vector<std::string>& fields, CRunner& runner, std::string& reason) {
  // Bib, first name and last name are required; the eight texts plus the distance make the maximum
  // of ten.
  if (fields.size() < 3 || fields.size() > kMaxFields) {
    reason = "expected 3 to 10 fields separated by ';', found " + std::to_string(fields.size());
    return false;
  }
  if (!ParseBib(fields[0], runner.bib)) {
    reason = "the bib '" + fields[0] + "' is not a number from 0 to 2147483647";
    return false;
  }
  std::size_t index = 1;
  for (const CTextField& text : kTextFields) {
    // Missing trailing fields read as empty and take their fallback.
    std::string value = index < fields.size() ? fields[index] : std::string();
    ++index;
    if (value.empty() && text.fallback == nullptr) {
      reason = std::string("the ") + text.name + " is empty";
      return false;
    }
    if (value.size() > text.width) {
      reason = std::string("the ") + text.name + " is longer than " + std::to_string(text.width) +
               " bytes";
      return false;
    }
    if (value.find('\\') != std::string::npos) {
      // The backslash separates the fields of a result record.
      reason = std::string("the ") + text.name + " holds a backslash";
      return false;
    }
    // Widths are checked on the given text only; a fallback is used as it is.
    runner.*text.field = value.empty() ? std::string(text.fallback) : value;
  }
  // For example, sex "F" with no sub-category gives "SEF". Sex is never empty here, because of its
  // fallback.
  if (runner.subCategory.empty()) runner.subCategory = "SE" + runner.sex.substr(0, 1);
  runner.distance = 10.0;
  // The distance is read only when all ten fields are present and the last one is non-empty;
  // otherwise it stays 10 km.
  if (fields.size() == kMaxFields && !fields.back().empty() &&
      !ParseDistance(fields.back(), runner.distance)) {
    reason = "the distance '" + fields.back() + "' is not a number of km from 0 to 1000";
    return false;
  }
  return true;
}

}  // namespace

bool ReadRunnersFile(const std::string& path, std::map<int, CRunner>& runners, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  // number counts every physical line, skipped ones included, so errors point at the file's own
  // line.
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto content = Trimmed(line); content.empty() || content.front() == '#') continue;
    CRunner runner;
    std::string reason;
    if (!ParseRunner(SplitFields(line), runner, reason)) {
      error = path + ":" + std::to_string(number) + ": " + reason;
      return false;
    }
    if (!runners.emplace(runner.bib, runner).second) {
      error = path + ":" + std::to_string(number) + ": bib " + std::to_string(runner.bib) +
              " is listed twice";
      return false;
    }
  }
  // bad() tells a read failure apart from the normal end of file that stops getline.
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}
