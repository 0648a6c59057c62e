#pragma once

#include <string>
#include <vector>

// `lumetra import FILE --date DD/MM/YYYY [--from HH:MM:SS] [--to HH:MM:SS] [--box ID]
// [--add-hours 0|24|48|72] --save OUT`: the import dialog's save-to-file path without a window.

struct CImportCommand {
  std::string file;
  int day = 0, month = 0, year = 0;
  std::string from = "00:00:00";
  std::string to = "23:59:59";
  std::string box = "31";
  int addHours = -1;  // -1: from the race day of the date, as the dialog presets it
  std::string save;
  std::string error;  // one line; empty when the arguments are good
};

// Reads the arguments after "import".
CImportCommand ParseImportCommand(const std::vector<std::string>& args);

// Runs it: the information lines and the log lines on standard output, the journal lines
// appended to the output file. 0 on success; 1 with one line on standard error otherwise.
int RunImportCommand(const CImportCommand& command);
