/*
 * Turns the arguments after the program name into a run mode with its options, and supplies the
 * two help texts. When "import" comes first, every later argument is handed to the import mode
 * unread, except that a help flag anywhere among them selects import help. Otherwise the arguments
 * are read in order: a help or version flag ends the scan at once, "--headless" and "--direct" add
 * up, and anything else ends it with an error naming that argument. "--direct" without
 * "--headless" is refused only after the whole list has been read.
 */
#include "app/CommandLine.h"

CCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CCommandLine line;
  // Only the first position counts: {"--headless", "import"} reaches the loop below and fails on
  // "import" as an unknown argument.
  if (!args.empty() && args[0] == "import") {
    line.mode = ERunMode::kImport;
    line.importArgs.assign(args.begin() + 1, args.end());
    // The loop does not stop at the first match, so a help flag in any position works, e.g.
    // {"import", "f.txt", "--help"}; importArgs keeps the flag either way.
    for (const std::string& arg : line.importArgs) {
      if (arg == "--help" || arg == "-h") line.mode = ERunMode::kImportHelp;
    }
    return line;
  }
  // Order decides: {"--bogus", "--help"} gives kError, while {"--help", "--bogus"} gives kHelp. An
  // early return also skips the check after the loop, so {"--direct", "--version"} gives kVersion.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.mode = ERunMode::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.mode = ERunMode::kVersion;
      return line;
    }
    // A repeated flag is harmless; each occurrence only sets the same value again.
    if (arg == "--headless") {
      line.mode = ERunMode::kHeadless;
    } else if (arg == "--direct") {
      line.direct = true;
    } else {
      line.mode = ERunMode::kError;
      line.error = "lumetra: unknown argument '" + arg + "' (lumetra --help lists them)";
      return line;
    }
  }
  // Checked after the loop, so "--direct --headless" is accepted in either order.
  if (line.direct && line.mode != ERunMode::kHeadless) {
    line.mode = ERunMode::kError;
    line.error = "lumetra: --direct goes with --headless";
  }
  return line;
}

// The exit status lines in this text describe the import mode only.
std::string UsageText() {
  return "Usage:\n"
         "  lumetra                      the acquisition window\n"
         "  lumetra --headless [--direct]\n"
         "                               the same acquisition without a window: reads the\n"
         "                               settings, connects the configured box, journals every\n"
         "                               detection and logs to standard output; --direct also\n"
         "                               switches the race-management link on. SIGINT or\n"
         "                               SIGTERM runs the exit sequence and ends with status 0.\n"
         "  lumetra import FILE --date DD/MM/YYYY [--from HH:MM:SS] [--to HH:MM:SS] [--box ID]\n"
         "                 [--add-hours [0|24|48|72]] --save OUT\n"
         "                               reads the detections of that day and time span (by\n"
         "                               default the whole day) from a box file, drops repeated\n"
         "                               reads, translates chips with the chip table and appends\n"
         "                               them as journal lines of box ID (default 31) to OUT\n"
         "                               (.zid added when missing; an existing OUT is refused).\n"
         "                               Without a number, --add-hours comes from the race day\n"
         "                               of the date (as when it is left out); it is printed.\n"
         "                               A box file holds, one per line:\n"
         "                                 CHIP;DD/MM/YYYY HH:MM:SS.fff;...  a detection, with\n"
         "                                   at least six ';' fields (the others are not read)\n"
         "                                 GMark-YYYYMMDDHHMMSS TEXT         a marker\n"
         "                               other lines are skipped and counted as invalid.\n"
         "                               Status: 0 saved, 1 failed, 2 bad arguments.\n"
         "  lumetra --version            prints the version\n"
         "  lumetra --help               prints this text\n"
         "\n"
         "Files live in $LUMETRA_DATA_DIR when it is set, else in\n"
         "$XDG_DATA_HOME/Veltrix/Tarvex (~/.local/share/Veltrix/Tarvex).\n";
}

std::string ImportUsageText() {
  return "Usage: lumetra import FILE --date DD/MM/YYYY [--from HH:MM:SS] [--to HH:MM:SS]\n"
         "                      [--box ID] [--add-hours 0|24|48|72] --save OUT\n"
         "\n"
         "Reads back the detections a box wrote to its own file (lines\n"
         "chip;DD/MM/YYYY HH:MM:SS.fff;... with six or more fields, GMark- marker lines),\n"
         "keeps that day between the two times, drops repeated reads, translates chips with\n"
         "the chip table of the data folder and appends them as journal lines to OUT.\n"
         "\n"
         "  --date DD/MM/YYYY     the day to read (required)\n"
         "  --from HH:MM:SS       start of the time span (default: the start of the day)\n"
         "  --to HH:MM:SS         end of the time span (default: the end of the day)\n"
         "  --box ID              box id of the journal lines (default 31)\n"
         "  --add-hours N         0, 24, 48 or 72 hours added to the times (default: the race\n"
         "                        day of the date)\n"
         "  --save OUT            the file to write (.zid added when missing; an existing\n"
         "                        file is refused; required)\n"
         "\n"
         "Exit status: 0 saved, 1 nothing found or a file could not be read or written,\n"
         "2 bad arguments.\n";
}
