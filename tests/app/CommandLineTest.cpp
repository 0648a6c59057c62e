/*
 * Checks how ParseCommandLine picks a run mode and the direct flag and words its one-line errors,
 * then how ParseImportCommand reads the import options, fills their defaults and words each
 * refusal. Import arguments reach ParseImportCommand through the command line's importArgs or are
 * passed to it directly.
 */
#include "app/CommandLine.h"
#include "app/ImportCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, Modes) {
  struct Case {
    std::vector<std::string> args;
    ERunMode mode;
    bool direct;
  };
  // Option order does not matter, a help flag wins over --headless, and after "import" a help flag
  // anywhere asks for the import help rather than the general one.
  const std::vector<Case> cases = {
      {{}, ERunMode::kWindow, false},
      {{"--headless"}, ERunMode::kHeadless, false},
      {{"--headless", "--direct"}, ERunMode::kHeadless, true},
      {{"--direct", "--headless"}, ERunMode::kHeadless, true},
      {{"--help"}, ERunMode::kHelp, false},
      {{"--headless", "-h"}, ERunMode::kHelp, false},
      {{"--version"}, ERunMode::kVersion, false},
      {{"import", "--help"}, ERunMode::kImportHelp, false},
      {{"import", "box.csv", "-h"}, ERunMode::kImportHelp, false},
      {{"import", "box.csv"}, ERunMode::kImport, false},
  };
  for (const Case& c : cases) {
    const CCommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.direct, c.direct) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, BadArgumentsGiveOneLine) {
  // A misspelled option is unknown, and --direct without --headless is refused rather than
  // ignored.
  const CCommandLine unknown = ParseCommandLine({"--headles"});
  EXPECT_EQ(unknown.mode, ERunMode::kError);
  EXPECT_EQ(unknown.error, "lumetra: unknown argument '--headles' (lumetra --help lists them)");
  const CCommandLine direct = ParseCommandLine({"--direct"});
  EXPECT_EQ(direct.mode, ERunMode::kError);
  EXPECT_EQ(direct.error, "lumetra: --direct goes with --headless");
}

TEST(ImportCommandLine, ReadsEveryOptionWithTheDialogsDefaults) {
  // Only file, date and save are given, so the other fields show the defaults: the whole day from
  // 00:00:00 to 23:59:59, box "31" and add-hours -1.
  const CCommandLine line =
      ParseCommandLine({"import", "box.csv", "--date", "12/06/2026", "--save", "out"});
  ASSERT_EQ(line.mode, ERunMode::kImport);
  const CImportCommand plain = ParseImportCommand(line.importArgs);
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(plain.file, "box.csv");
  EXPECT_EQ(plain.day, 12);
  EXPECT_EQ(plain.month, 6);
  EXPECT_EQ(plain.year, 2026);
  EXPECT_EQ(plain.from, "00:00:00");
  EXPECT_EQ(plain.to, "23:59:59");
  EXPECT_EQ(plain.box, "31");
  EXPECT_EQ(plain.addHours, -1);
  EXPECT_EQ(plain.save, "out");

  // Options may come before the file, a fractional second is kept as written, and 29 February 2028
  // is accepted as a real day.
  const CImportCommand full =
      ParseImportCommand({"--from", "09:30:00", "box.csv", "--to", "10:00:00.5", "--box", "12",
                          "--add-hours", "48", "--date", "29/02/2028", "--save", "out.zid"});
  EXPECT_EQ(full.error, "");
  EXPECT_EQ(full.from, "09:30:00");
  EXPECT_EQ(full.to, "10:00:00.5");
  EXPECT_EQ(full.box, "12");
  EXPECT_EQ(full.addHours, 48);
  EXPECT_EQ(full.day, 29);
}

TEST(ImportCommandLine, AddHoursWithoutANumberComesFromTheRaceDay) {
  struct CCase {
    std::vector<std::string> args;
    int addHours;
    std::string file;
  };
  // --add-hours with no number reads as -1 whether it ends the arguments, starts them or is
  // followed by another option; a file name after it is taken as the file, not as its value, and 0
  // stays 0.
  const CCase cases[] = {
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--add-hours"}, -1, "box.csv"},
      {{"--add-hours", "box.csv", "--date", "12/06/2026", "--save", "o"}, -1, "box.csv"},
      {{"box.csv", "--add-hours", "--date", "12/06/2026", "--save", "o"}, -1, "box.csv"},
      {{"box.csv", "--add-hours", "72", "--date", "12/06/2026", "--save", "o"}, 72, "box.csv"},
      {{"box.csv", "--add-hours", "0", "--date", "12/06/2026", "--save", "o"}, 0, "box.csv"},
  };
  for (const CCase& c : cases) {
    const CImportCommand command = ParseImportCommand(c.args);
    EXPECT_EQ(command.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.addHours, c.addHours) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.file, c.file) << ::testing::PrintToString(c.args);
  }
}

TEST(ImportCommandLine, TimesOfDayThatRead) {
  // A one-digit hour and fractions of a second read, and --from may equal --to.
  const std::pair<std::string, std::string> cases[] = {{"00:00:00", "23:59:59"},
                                                       {"9:05:00", "9:05:00"},
                                                       {"10:00:00.12", "10:00:00.5"},
                                                       {"23:59:59", "23:59:59.99"}};
  for (const auto& [from, to] : cases) {
    EXPECT_EQ(
        ParseImportCommand({"f", "--date", "12/06/2026", "--save", "o", "--from", from, "--to", to})
            .error,
        "")
        << from << " " << to;
  }
}

TEST(ImportCommandLine, BadArgumentsSayWhat) {
  // Each case gives one message naming the option and the value given: 31/02/2026 is no day,
  // --add-hours takes only 0, 24, 48 or 72, minute 60, trailing text and a negative hour are
  // refused, and --from must not be after --to, fractions counted.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"box.csv", "--save", "out"}, "lumetra import: --date DD/MM/YYYY is required"},
      {{"box.csv", "--date", "12/06/2026"}, "lumetra import: --save OUT is required"},
      {{"--date", "12/06/2026", "--save", "o"},
       "lumetra import: which file? (lumetra import FILE --date DD/MM/YYYY --save OUT)"},
      {{"box.csv", "--date", "31/02/2026", "--save", "o"},
       "lumetra import: --date wants a day as DD/MM/YYYY, not '31/02/2026'"},
      {{"box.csv", "--date", "2026-06-12", "--save", "o"},
       "lumetra import: --date wants a day as DD/MM/YYYY, not '2026-06-12'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--add-hours", "12"},
       "lumetra import: --add-hours wants 0, 24, 48 or 72, not '12'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--from", "nine"},
       "lumetra import: --from wants a time of day as HH:MM:SS, not 'nine'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--from", "25:00:00"},
       "lumetra import: --from wants a time of day as HH:MM:SS, not '25:00:00'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--to", "10:60:00"},
       "lumetra import: --to wants a time of day as HH:MM:SS, not '10:60:00'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--to", "10:00:00x"},
       "lumetra import: --to wants a time of day as HH:MM:SS, not '10:00:00x'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--from", "-1:00:00"},
       "lumetra import: --from wants a time of day as HH:MM:SS, not '-1:00:00'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--from", "12:00:00", "--to", "11:59:59"},
       "lumetra import: --from 12:00:00 is after --to 11:59:59"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--from", "10:00:00.5", "--to",
        "10:00:00.4"},
       "lumetra import: --from 10:00:00.5 is after --to 10:00:00.4"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--add-hours", "36"},
       "lumetra import: --add-hours wants 0, 24, 48 or 72, not '36'"},
      {{"box.csv", "--date", "12/06/2026", "--save", "o", "--box", "1 2"},
       "lumetra import: --box wants a box id without blanks"},
      {{"box.csv", "more.csv"}, "lumetra import: one file at a time ('more.csv' is one too many)"},
      {{"box.csv", "--save"}, "lumetra import: --save needs a value"},
      {{"box.csv", "--colour"},
       "lumetra import: unknown option '--colour' (lumetra --help lists them)"},
  };
  for (const auto& [args, error] : cases) {
    // The case's arguments are printed with a failure to show which case it was.
    EXPECT_EQ(ParseImportCommand(args).error, error) << ::testing::PrintToString(args);
  }
}

}  // namespace
