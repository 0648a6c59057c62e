#pragma once

#include <string>
#include <vector>

enum class ERunMode { kWindow, kHeadless, kImport, kImportHelp, kHelp, kVersion, kError };

struct CCommandLine {
  ERunMode mode = ERunMode::kWindow;
  bool direct = false;                  // switch the race-management link on at start
  std::string error;                    // one line, for kError
  std::vector<std::string> importArgs;  // kImport: the arguments after "import"
};

// Reads the arguments after the program name.
CCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();
// The text of import --help.
std::string ImportUsageText();
