#include "app/ImportCommand.h"

#include <cstdio>

#include "app/HeadlessPrompts.h"
#include "base/Folders.h"
#include "base/FormatText.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "chiptable/ChipTableLoader.h"
#include "core/Chrono.h"
#include "core/RaceDays.h"
#include "import/ImportDialog.h"

namespace {

// The progress window of a terminal: nothing to show, no stop button.
class CNoProgress : public IImportProgressWindow {
 public:
  void Open(const std::string& /*title*/) override {}
  void SetText(const std::string& /*text*/) override {}
  bool StopPressed() override { return false; }
  void Close() override {}
};

int Fail(const std::string& text) {
  std::fprintf(stderr, "lumetra import: %s\n", text.c_str());
  return 1;
}

// DD/MM/YYYY of a day the calendar has.
bool ReadDate(const std::string& text, CImportCommand& command) {
  char rest = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &command.day, &command.month,
                                       &command.year, &rest) != 3) {
    return false;
  }
  CChrono day;
  return day.ParseDateTimeMs(FormatText("%04d%02d%02d", command.year, command.month, command.day),
                             "12:00:00.0");
}

bool IsTime(const std::string& text) {
  CChrono time;
  return time.ParseTime(text);
}

}  // namespace

CImportCommand ParseImportCommand(const std::vector<std::string>& args) {
  CImportCommand command;
  auto value = [&](std::size_t& i, const std::string& name) -> const std::string* {
    if (i + 1 >= args.size()) {
      command.error = "lumetra import: " + name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  bool haveDate = false;
  for (std::size_t i = 0; i < args.size() && command.error.empty(); ++i) {
    const std::string& arg = args[i];
    const std::string* v = nullptr;
    if (arg == "--date") {
      if ((v = value(i, arg)) == nullptr) break;
      haveDate = ReadDate(*v, command);
      if (!haveDate)
        command.error = "lumetra import: --date wants a day as DD/MM/YYYY, not '" + *v + "'";
    } else if (arg == "--from" || arg == "--to" || arg == "--box" || arg == "--save") {
      if ((v = value(i, arg)) == nullptr) break;
      (arg == "--from"  ? command.from
       : arg == "--to"  ? command.to
       : arg == "--box" ? command.box
                        : command.save) = *v;
    } else if (arg == "--add-hours") {
      if ((v = value(i, arg)) == nullptr) break;
      if (*v == "0" || *v == "24" || *v == "48" || *v == "72") {
        command.addHours = std::stoi(*v);
      } else {
        command.error = "lumetra import: --add-hours wants 0, 24, 48 or 72, not '" + *v + "'";
      }
    } else if (!arg.empty() && arg[0] == '-') {
      command.error = "lumetra import: unknown option '" + arg + "' (lumetra --help lists them)";
    } else if (command.file.empty()) {
      command.file = arg;
    } else {
      command.error = "lumetra import: one file at a time ('" + arg + "' is one too many)";
    }
  }
  if (command.error.empty()) {
    if (!IsTime(command.from)) {
      command.error = "lumetra import: --from wants HH:MM:SS, not '" + command.from + "'";
    } else if (!IsTime(command.to)) {
      command.error = "lumetra import: --to wants HH:MM:SS, not '" + command.to + "'";
    } else if (command.file.empty()) {
      command.error =
          "lumetra import: which file? (lumetra import FILE --date DD/MM/YYYY --save OUT)";
    } else if (!haveDate) {
      command.error = "lumetra import: --date DD/MM/YYYY is required";
    } else if (command.save.empty()) {
      command.error = "lumetra import: --save OUT is required";
    } else if (command.box.empty() || command.box.find_first_of(" \t\r\n") != std::string::npos) {
      command.error = "lumetra import: --box wants a box id without blanks";
    }
  }
  return command;
}

int RunImportCommand(const CImportCommand& command) {
  SetSettingsFile(SettingsFilePath());
  SetLogFile(LogFilePath());
  SetCurrentLogLevel(ReadIntSetting("Settings", "LogWinLevel", 50));
  SetReferenceDates();
  std::string report;
  FindAndLoadChipTable("tsensetable.dtb", report);
  std::printf("%s\n", report.c_str());

  CHeadlessPrompts prompts;
  CImportDialogModel dialog(prompts);
  dialog.Open();
  dialog.day = command.day;
  dialog.month = command.month;
  dialog.year = command.year;
  dialog.startText = command.from;
  dialog.endText = command.to;
  dialog.filePath = command.file;
  if (!dialog.Search()) {
    // The dialog's refusal, said on one line.
    const std::string field = dialog.focus == "start"
                                  ? "--from or --date is not a valid time or day"
                              : dialog.focus == "end" ? "--to is not a valid time"
                                                      : "cannot read the file " + command.file;
    return Fail(field);
  }
  for (const std::string& line : dialog.InfoLines()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (dialog.Detections().empty()) return Fail("no detection to save in the selected time range");
  if (command.addHours >= 0) dialog.timeCorrection = command.addHours / 24;

  const std::string output = WithZidExtension(command.save);
  std::FILE* exists = std::fopen(output.c_str(), "rb");
  if (exists != nullptr) {
    std::fclose(exists);
    return Fail(output + " already exists; choose another name or remove it first");
  }
  dialog.outputPath = output;
  CImportRequest request =
      dialog.TakeRequest(kImportSave, ReadIntSetting("Settings", "BAbsClock", 0));
  request.boxId = command.box;
  request.infoLines.clear();  // printed above already

  SetLogStdoutEcho(true);
  AttachLogWindow(nullptr);
  CNoProgress progress;
  const bool saved = ImportBoxDetections(request, progress, prompts);
  DetachLogWindow();
  SetLogStdoutEcho(false);
  if (!saved) return Fail("cannot write " + output);
  return 0;
}
