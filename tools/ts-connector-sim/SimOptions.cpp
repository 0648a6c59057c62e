/*
 * Parses the command line into CSimOptions through a table keyed by option name. Each entry says
 * whether a value follows, holds a setter that parses and range-checks the text straight into its
 * field, and gives a hint for the error message. ParseSimOptions takes "--name value" or
 * "--name=value", applies options in order so a repeated option's last value wins, and stops at
 * the first error. The checks between options run only after every argument was applied, and are
 * skipped when --help was given.
 */
#include "SimOptions.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

namespace {

template <typename T>
bool ParseInteger(std::string_view text, T low, T high, T& value) {
  T parsed{};
  // from_chars takes no leading "+" or blanks and, for unsigned types, no "-", so "-1" for --seed
  // fails; trailing text such as "10x" fails the end check, and the field is left untouched on any
  // failure.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool ParseRate(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The negated test also refuses NaN, and "inf" fails the 1e6 bound; strtod accepts forms like
  // "1e3" or leading blanks, but trailing text fails the end check.
  if (end != text.c_str() + text.size() || !(parsed >= 0.0) || parsed > 1e6) return false;
  value = parsed;
  return true;
}

// YYYY-MM-DD with a year from 1900, a month 1-12 and a day 1-31.
bool IsDateText(const std::string& text) {
  // The dashes are checked by position and each part must be all digits; the day is not checked
  // against the month, so "2024-02-31" is accepted.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const std::string_view view(text);
  int year = 0, month = 0, day = 0;
  return ParseInteger(view.substr(0, 4), 1900, 9999, year) &&
         ParseInteger(view.substr(5, 2), 1, 12, month) &&
         ParseInteger(view.substr(8, 2), 1, 31, day);
}

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kChipMax = std::numeric_limits<std::int32_t>::max();

using Setter = std::function<bool(CSimOptions&, const std::string&)>;

struct COptionRule {
  bool takesValue;
  Setter set;
  const char* valueHint;  // what a bad value should have been
};

template <typename T>
COptionRule IntOption(T CSimOptions::*field, T low, T high, const char* hint) {
  return {
      true,
      [=](CSimOptions& o, const std::string& v) { return ParseInteger(v, low, high, o.*field); },
      hint};
}

COptionRule TextOption(std::string CSimOptions::*field, const char* hint) {
  return {true,
          [=](CSimOptions& o, const std::string& v) {
            // An empty value such as "--log=" is refused.
            if (v.empty()) return false;
            o.*field = v;
            return true;
          },
          hint};
}

COptionRule FlagOption(bool CSimOptions::*field) {
  // The assignment yields true, so a flag's setter never fails.
  return {false, [=](CSimOptions& o, const std::string&) { return o.*field = true; }, ""};
}

const std::map<std::string, COptionRule, std::less<>>& OptionTable() {
  // Built once, on the first call, as a function-local static.
  static const std::map<std::string, COptionRule, std::less<>> table = {
      {"--port", IntOption(&CSimOptions::port, 0, 65535, "a port from 0 to 65535")},
      {"--host", TextOption(&CSimOptions::host, "127.0.0.1")},
      {"--runners", IntOption(&CSimOptions::runners, 1, 1'000'000, "a count from 1 to 1000000")},
      {"--first-chip", IntOption<std::int64_t>(&CSimOptions::firstChip, 0, kChipMax,
                                               "a chip number from 0 to 2147483647")},
      {"--laps", IntOption(&CSimOptions::laps, 1, 1000, "a count from 1 to 1000")},
      {"--rate",
       {true, [](CSimOptions& o, const std::string& v) { return ParseRate(v, o.rate); },
        "detections per second, from 0 (no pacing) to 1000000"}},
      {"--timing-point", TextOption(&CSimOptions::timingPoint, "a name")},
      {"--type1-share", IntOption(&CSimOptions::type1Share, 0, 100, "a percentage from 0 to 100")},
      {"--repeat-share",
       IntOption(&CSimOptions::repeatShare, 0, 100, "a percentage from 0 to 100")},
      {"--per-line", IntOption(&CSimOptions::perLine, 1, 100'000, "a count from 1 to 100000")},
      {"--moment-date",
       {true,
        [](CSimOptions& o, const std::string& v) {
          if (!IsDateText(v)) return false;
          o.momentDate = v;
          return true;
        },
        "a date YYYY-MM-DD"}},
      {"--seed", IntOption<std::uint32_t>(&CSimOptions::seed, 0, 0xFFFFFFFFu, "a number")},
      {"--loop", FlagOption(&CSimOptions::loop)},
      {"--count",
       IntOption<std::int64_t>(&CSimOptions::count, 1, std::numeric_limits<std::int64_t>::max(),
                               "a count of 1 or more")},
      {"--burst", IntOption(&CSimOptions::burst, 1, 10'000'000, "a count from 1 to 10000000")},
      {"--replay", TextOption(&CSimOptions::replayFile, "a file name")},
      {"--log", TextOption(&CSimOptions::logFile, "a file name")},
      {"--max-seconds", IntOption(&CSimOptions::maxSeconds, 1, 86400 * 7, "seconds, 1 or more")},
      {"--split-packets", FlagOption(&CSimOptions::splitPackets)},
      {"--crlf", FlagOption(&CSimOptions::crlf)},
      {"--close-after", IntOption(&CSimOptions::closeAfter, 1, kIntMax, "a count of 1 or more")},
      {"--malformed-every",
       IntOption(&CSimOptions::malformedEvery, 2, kIntMax, "a count of 2 or more")},
      {"--silent", FlagOption(&CSimOptions::silent)},
      {"--no-cr-bytes", IntOption<std::int64_t>(&CSimOptions::noCrBytes, 1, std::int64_t{1} << 40,
                                                "a byte count of 1 or more")},
      {"--reset-mid-line", FlagOption(&CSimOptions::resetMidLine)},
      {"--help", FlagOption(&CSimOptions::help)},
  };
  return table;
}

// Checks that concern several options together.
bool CheckCombination(const CSimOptions& o, std::string& error) {
  if (o.host != "127.0.0.1" && o.host != "localhost") {
    error = "refusing to listen on " + o.host + ": this test peer listens on 127.0.0.1 only";
    return false;
  }
  // firstChip is 64-bit, so the sum cannot overflow: 2147483600 with 50 runners reaches 2147483649
  // and is refused.
  if (o.firstChip + o.runners - 1 > kChipMax) {
    error = "--first-chip plus --runners goes beyond chip 2147483647";
    return false;
  }
  // noCrBytes > 0 is true whenever --no-cr-bytes was given, since its table minimum is 1.
  if (o.silent && (o.noCrBytes > 0 || o.resetMidLine)) {
    error = "--silent cannot be combined with --no-cr-bytes or --reset-mid-line";
    return false;
  }
  if (o.noCrBytes > 0 && o.resetMidLine) {
    error = "--no-cr-bytes and --reset-mid-line cannot be combined";
    return false;
  }
  return true;
}

}  // namespace

bool ParseSimOptions(int argc, char** argv, CSimOptions& options, std::string& error) {
  const auto& table = OptionTable();
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split, at the first "=", so "--timing-point=A=B" gives
    // the value "A=B"; anything else is looked up whole and fails as unknown.
    if (const auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      inlineValue = true;
    }
    const auto found = table.find(argument);
    if (found == table.end()) {
      error = "unknown option " + argument + " (see --help)";
      return false;
    }
    const COptionRule& rule = found->second;
    if (rule.takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        error = argument + " needs a value: " + rule.valueHint;
        return false;
      }
      // The next argument is taken as the value even when it starts with "--", so "--log --crlf"
      // names the log file "--crlf".
      value = argv[++i];
    } else if (!rule.takesValue && inlineValue) {
      error = argument + " takes no value";
      return false;
    }
    if (!rule.set(options, value)) {
      error = "bad value '" + value + "' for " + argument + ": expected " + rule.valueHint;
      return false;
    }
  }
  // With --help set, the combination checks are skipped, so any command line that parses is
  // accepted for printing the help.
  return options.help || CheckCombination(options, error);
}
