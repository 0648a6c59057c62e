// lumetra: the chip acquisition program.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessMode.h"
#include "app/ImportCommand.h"
#include "app/Version.h"
#ifdef LUMETRA_WITH_GUI
#include "gui/WindowMode.h"
#endif

int main(int argc, char** argv) {
  // argv[0] is left out, so the parser sees only the arguments.
  std::vector<std::string> args(argv + 1, argv + argc);
  const CCommandLine line = ParseCommandLine(args);
  // Help, import help and version print to stdout and return 0; each error case returns 2.
  switch (line.mode) {
    case ERunMode::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ERunMode::kImportHelp:
      std::fputs(ImportUsageText().c_str(), stdout);
      return 0;
    case ERunMode::kVersion:
      std::printf("Lumetra %s\n", kVersionText);
      return 0;
    case ERunMode::kError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return 2;
    case ERunMode::kWindow:
#ifdef LUMETRA_WITH_GUI
      // The window mode gets the untouched argc and argv rather than the parsed line.
      return RunWindow(argc, argv);
#else
      std::fprintf(stderr,
                   "lumetra: this build has no window; run lumetra --headless (see --help)\n");
      return 2;
#endif
    case ERunMode::kHeadless:
      return RunHeadless(argc, argv, line.direct);
    case ERunMode::kImport: {
      // line.importArgs are parsed a second time by the import command; a non-empty error ends the
      // run with 2.
      const CImportCommand command = ParseImportCommand(line.importArgs);
      if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return 2;
      }
      return RunImportCommand(command);
    }
  }
  // Reached only when no case above matches line.mode.
  return 2;
}
