/*
 * Turns the simulator's command line into a CKorvanOptions through one table that maps each option
 * name to whether it takes a value, a setter that checks and stores that value, and a hint shown
 * when the value is bad. ParseKorvanOptions walks argv once, takes values as --name=value or as
 * the next argument, and stops at the first problem with a one-line message. It finally rejects
 * --silent combined with --garbage-every. An option given twice keeps its last value, and a failed
 * parse may leave earlier options already stored.
 */
#include "KorvanOptions.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

namespace {

template <typename T>
bool ParseInteger(std::string_view text, T low, T high, T& value) {
  // Parsing into a local means a failure leaves value unchanged.
  T parsed{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Requiring the whole text to be used rejects empty text, a leading "+" or space and trailing
  // characters; a number too big for T comes back as an error code.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

constexpr int kIntMax = std::numeric_limits<int>::max();

// A command-line text as shown in an error, which must stay on one line.
std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += c;
    }
  }
  return shown;
}

// "a,b,c,d", four numbers.
bool ParseVersion(std::string_view text, std::array<int, 4>& version) {
  // A local array keeps a bad version from touching options.version.
  std::array<int, 4> parsed{};
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const auto comma = text.find(',');
    const bool last = i + 1 == parsed.size();
    // The first three numbers must be followed by a comma and the fourth must not: "4,4,0" fails
    // at the fourth, and "4,4,0,0,1" fails because a comma remains.
    if (last != (comma == std::string_view::npos)) return false;
    if (!ParseInteger(text.substr(0, comma), 0, 9999, parsed[i])) return false;
    if (!last) text.remove_prefix(comma + 1);
  }
  version = parsed;
  return true;
}

// "A-B", A <= B.
bool ParseBibRange(std::string_view text, CKorvanOptions& o) {
  // Splitting at the first dash reads a leading minus as the separator, so "-1-5" fails on its
  // empty A.
  const auto dash = text.find('-');
  int first = 0, last = 0;
  // B's lower limit is A, so "5-3" fails while "3-3" gives one bib.
  if (dash == std::string_view::npos || !ParseInteger(text.substr(0, dash), 0, kIntMax, first) ||
      !ParseInteger(text.substr(dash + 1), first, kIntMax, last)) {
    return false;
  }
  // The range is stored only after both bounds parsed.
  o.knownBibs = true;
  o.firstKnownBib = first;
  o.lastKnownBib = last;
  return true;
}

bool ParseLayout(const std::string& text, EResultLayout& layout) {
  // std::less<> allows lookup without a temporary key; names match exactly and are case-sensitive.
  static const std::map<std::string, EResultLayout, std::less<>> names = {
      {"kv04", EResultLayout::kKv04},
      {"kv05", EResultLayout::kKv05},
      {"kv06", EResultLayout::kKv06},
      {"res1", EResultLayout::kRes1}};
  const auto found = names.find(text);
  if (found == names.end()) return false;
  layout = found->second;
  return true;
}

using Setter = std::function<bool(CKorvanOptions&, const std::string&)>;

// takesValue decides whether the parser consumes a value; set returns false to reject it.
struct COptionRule {
  bool takesValue;
  Setter set;
  const char* valueHint;  // what a bad value should have been
};

// The pointer to member lets one lambda store into any int field, with the bounds captured by
// value.
COptionRule IntOption(int CKorvanOptions::*field, int low, int high, const char* hint) {
  return {
      true,
      [=](CKorvanOptions& o, const std::string& v) { return ParseInteger(v, low, high, o.*field); },
      hint};
}

COptionRule FileOption(std::string CKorvanOptions::*field) {
  return {true,
          [=](CKorvanOptions& o, const std::string& v) {
            if (v.empty()) return false;
            o.*field = v;
            return true;
          },
          "a file name"};
}

// A text sent in an answer line: a line end in it would split the answer.
COptionRule AnswerTextOption(std::string CKorvanOptions::*field) {
  return {true,
          [=](CKorvanOptions& o, const std::string& v) {
            if (v.empty() || v.find_first_of("\r\n") != std::string::npos) return false;
            o.*field = v;
            return true;
          },
          "a text on one line"};
}

COptionRule FlagOption(bool CKorvanOptions::*field) {
  // The assignment yields true, which doubles as the setter's result, so a flag never fails.
  return {false, [=](CKorvanOptions& o, const std::string&) { return o.*field = true; }, ""};
}

// A function-local static, built once on first call; --help is an ordinary flag, so parsing
// continues past it and a later bad option still fails.
const std::map<std::string, COptionRule, std::less<>>& OptionTable() {
  static const std::map<std::string, COptionRule, std::less<>> table = {
      {"--port", IntOption(&CKorvanOptions::port, 0, 65535, "a port from 0 to 65535")},
      {"--mode", AnswerTextOption(&CKorvanOptions::mode)},
      {"--user", AnswerTextOption(&CKorvanOptions::user)},
      {"--competition", AnswerTextOption(&CKorvanOptions::competition)},
      {"--filename", AnswerTextOption(&CKorvanOptions::filename)},
      {"--detectors", AnswerTextOption(&CKorvanOptions::detectors)},
      {"--version",
       {true, [](CKorvanOptions& o, const std::string& v) { return ParseVersion(v, o.version); },
        "four numbers a,b,c,d from 0 to 9999"}},
      {"--runners", FileOption(&CKorvanOptions::runnersFile)},
      {"--known-bibs",
       {true, [](CKorvanOptions& o, const std::string& v) { return ParseBibRange(v, o); },
        "a range A-B of bibs from 0 to 2147483647, A <= B"}},
      {"--layout",
       {true, [](CKorvanOptions& o, const std::string& v) { return ParseLayout(v, o.layout); },
        "kv04, kv05, kv06 or res1"}},
      {"--status", IntOption(&CKorvanOptions::status, -99999, 99999, "a status code")},
      {"--record", FileOption(&CKorvanOptions::recordFile)},
      {"--max-seconds", IntOption(&CKorvanOptions::maxSeconds, 1, 86400 * 7, "seconds, 1 or more")},
      {"--crlf", FlagOption(&CKorvanOptions::crlf)},
      {"--close-after", IntOption(&CKorvanOptions::closeAfter, 1, kIntMax, "a count of 1 or more")},
      {"--close-on-signal", FlagOption(&CKorvanOptions::closeOnSignal)},
      {"--silent", FlagOption(&CKorvanOptions::silent)},
      {"--garbage-every",
       IntOption(&CKorvanOptions::garbageEvery, 1, kIntMax, "a count of 1 or more")},
      {"--stall-after", IntOption(&CKorvanOptions::stallAfter, 1, kIntMax, "a count of 1 or more")},
      {"--stall-seconds",
       IntOption(&CKorvanOptions::stallSeconds, 1, 86400, "seconds from 1 to 86400")},
      {"--receive-buffer", IntOption(&CKorvanOptions::receiveBuffer, 1024, 64 * 1024 * 1024,
                                     "bytes from 1024 to 67108864")},
      {"--help", FlagOption(&CKorvanOptions::help)},
  };
  return table;
}

}  // namespace

bool ParseKorvanOptions(int argc, char** argv, CKorvanOptions& options, std::string& error) {
  const auto& table = OptionTable();
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string value;
    bool inlineValue = false;
    // Only "--" arguments are split, at the first "=": "--port=0" gives --port and 0, and
    // "--record=a=b" gives the value "a=b".
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      inlineValue = true;
    }
    // Lookup is exact, so a prefix such as --por is unknown.
    const auto found = table.find(argument);
    if (found == table.end()) {
      error = "unknown option " + Shown(argument) + " (see --help)";
      return false;
    }
    const COptionRule& rule = found->second;
    // Without "=", the next argument is taken whatever it is: "--record --crlf" records to a file
    // named --crlf.
    if (rule.takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        // argument matched a table key, so it holds no line end and needs no escaping.
        error = argument + " needs a value: " + rule.valueHint;
        return false;
      }
      value = argv[++i];
    } else if (!rule.takesValue && inlineValue) {
      error = argument + " takes no value";
      return false;
    }
    // Flag setters ignore value, which is empty here.
    if (!rule.set(options, value)) {
      error = "bad value '" + Shown(value) + "' for " + argument + ": expected " + rule.valueHint;
      return false;
    }
  }
  // Checked after the loop, so the order of the two options does not matter; with --help the pair
  // is let through.
  if (!options.help && options.silent && options.garbageEvery > 0) {
    error = "--silent and --garbage-every cannot be combined: a silent peer sends nothing";
    return false;
  }
  return true;
}
