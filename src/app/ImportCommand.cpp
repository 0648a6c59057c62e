/*
 * Parses the arguments of the import command and runs the import dialog's model without a window.
 * The date, times and options are checked first, and the output name must not exist yet. The
 * dialog then searches the input file within the chosen range, and its request is saved through
 * ImportBoxDetections, with a progress window that shows nothing. Failures print one line on
 * standard error and return status 1; the dialog's own messages are collected rather than shown,
 * and its questions are answered No.
 */
#include "app/ImportCommand.h"

#include <cstdio>
#include <optional>

#include "base/Folders.h"
#include "base/FormatText.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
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
  // Never pressed, so an import always runs to its end.
  bool StopPressed() override { return false; }
  void Close() override {}
};

// Returns 1 so a caller can write return Fail(...).
int Fail(const std::string& text) {
  std::fprintf(stderr, "lumetra import: %s\n", text.c_str());
  return 1;
}

// DD/MM/YYYY of a day the calendar has.
bool ReadDate(const std::string& text, CImportCommand& command) {
  char rest = 0;
  // The %c counts a fourth field when anything follows the year. "5/7/2024xx" has 10 characters
  // but scans 4 fields and is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%2d/%2d/%4d%c", &command.day, &command.month,
                                       &command.year, &rest) != 3) {
    return false;
  }
  CChrono day;
  // Calendar validity is left to CChrono: the date goes in as YYYYMMDD with a noon time, and a day
  // it refuses fails the option.
  return day.ParseDateTimeMs(FormatText("%04d%02d%02d", command.year, command.month, command.day),
                             "12:00:00.0");
}

// H:MM:SS or HH:MM:SS of a real time of day, with an optional fraction; its moment in ms.
bool ReadClockTime(const std::string& text, long& millis) {
  int hours = 0, minutes = 0, seconds = 0, used = 0;
  // %n stores the characters consumed without adding to the count of 3.
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &hours, &minutes, &seconds, &used) != 3) {
    return false;
  }
  const std::size_t colon = text.find(':');
  // The first colon must be at index 1 or 2, the minutes must be two digits before the second
  // colon, and the seconds must be two digits. For example, "7:5:09" fails on text[4] and "7:05:9"
  // is too short.
  if (colon == 0 || colon > 2 || text.size() < colon + 6 || text[colon + 3] != ':') return false;
  // sscanf's %d accepts blanks and signs; this loop refuses them, so " 7:05:09" is rejected at its
  // leading space.
  for (std::size_t i = 0; i < static_cast<std::size_t>(used); ++i) {
    if (text[i] != ':' && (text[i] < '0' || text[i] > '9')) return false;
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return false;
  long fraction = 0;
  std::string rest = text.substr(static_cast<std::size_t>(used));
  if (!rest.empty()) {
    // The fraction as the dialog reads it: hundredths from its first two digits.
    if (rest.size() < 2 || rest[0] != '.' ||
        rest.find_first_not_of("0123456789", 1) != std::string::npos) {
      return false;
    }
    // Digits past the second are ignored. ".25" gives 200 + 50 = 250 ms, and ".5" gives 500; a
    // lone "." was refused above.
    fraction = (rest[1] - '0') * 100 + (rest.size() > 2 ? (rest[2] - '0') * 10 : 0);
  }
  // "12:30:00.25" gives (12*60+30)*60 = 45000 s, then 45000000 + 250 = 45000250 ms.
  millis = ((hours * 60L + minutes) * 60L + seconds) * 1000L + fraction;
  return true;
}

// Decides whether the word after --add-hours is its value or the next argument.
bool IsAddHours(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The dialog's messages are said once, as the command's own failure line.
class CCollectingPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string& /*text*/, EPromptIcon /*icon*/, bool /*defaultNo*/) override {
    return false;
  }
  void ShowMessage(const std::string& text, EPromptIcon /*icon*/) override {
    // Only the first message is kept; later ones are dropped.
    if (m_first.empty()) m_first = text;
  }
  // The first message, on one line.
  std::string First() const {
    std::string line = m_first;
    for (char& c : line) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
  }

 private:
  std::string m_first;
};

}  // namespace

CImportCommand ParseImportCommand(const std::vector<std::string>& args) {
  CImportCommand command;
  // On success i moves onto the value; at the end of the list the error is set and null is
  // returned.
  auto value = [&](std::size_t& i, const std::string& name) -> const std::string* {
    if (i + 1 >= args.size()) {
      command.error = "lumetra import: " + name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  bool haveDate = false;
  // Parsing stops at the first error.
  for (std::size_t i = 0; i < args.size() && command.error.empty(); ++i) {
    const std::string& arg = args[i];
    const std::string* v = nullptr;
    if (arg == "--date") {
      // The error is already set by value().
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
      // Without a number: from the race day of the date, as by default.
      if (i + 1 >= args.size() || !IsAddHours(args[i + 1])) {
        command.addHours = -1;
        continue;
      }
      v = &args[++i];
      // Other digit strings, such as "12" or "024", are an error rather than a default.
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
  long fromMs = 0;
  long toMs = 0;
  if (command.error.empty()) {
    // Runs only when the loop found no error. The defaults 00:00:00 and 23:59:59 always pass, and
    // an equal --from and --to is allowed.
    if (!ReadClockTime(command.from, fromMs)) {
      command.error =
          "lumetra import: --from wants a time of day as HH:MM:SS, not '" + command.from + "'";
    } else if (!ReadClockTime(command.to, toMs)) {
      command.error =
          "lumetra import: --to wants a time of day as HH:MM:SS, not '" + command.to + "'";
    } else if (fromMs > toMs) {
      command.error = "lumetra import: --from " + command.from + " is after --to " + command.to;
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
  // The settings file is set before any setting is read, and the log level comes from it, 50 when
  // absent.
  SetSettingsFile(SettingsFilePath());
  SetLogFile(LogFilePath());
  SetCurrentLogLevel(ReadIntSetting("Settings", "LogWinLevel", 50));
  SetReferenceDates();
  std::string report;
  // The chip-table report is printed whether or not the table loaded.
  FindAndLoadChipTable("tsensetable.dtb", report);
  std::printf("%s\n", report.c_str());

  // Nothing is read before the output is known to be free.
  const std::string output = WithZidExtension(command.save);
  // The check uses the name after WithZidExtension; opening for reading succeeds only when that
  // file exists.
  if (std::FILE* exists = std::fopen(output.c_str(), "rb")) {
    std::fclose(exists);
    return Fail(output + " already exists; choose another name or remove it first");
  }

  CCollectingPrompts prompts;
  CImportDialogModel dialog(prompts);
  dialog.Open();
  dialog.day = command.day;
  dialog.month = command.month;
  dialog.year = command.year;
  dialog.startText = command.from;
  dialog.endText = command.to;
  dialog.filePath = command.file;
  if (!dialog.Search()) {
    // A focus on "file" means the input could not be read; any other refusal is the dialog's first
    // collected message.
    return Fail(dialog.focus == "file" ? "cannot read the file " + command.file : prompts.First());
  }
  for (const std::string& line : dialog.InfoLines()) std::printf("%s\n", line.c_str());
  const int invalid = dialog.InvalidLines();
  if (invalid > 0) {
    std::printf("* %d line%s skipped as invalid (neither a detection nor a marker)\n", invalid,
                PluralEnding(invalid));
  }
  if (command.addHours >= 0) {
    // 0, 24, 48 or 72 hours becomes 0 to 3 days.
    dialog.timeCorrection = command.addHours / 24;
  } else {
    // Said, so that a day that is not a race day does not pass unnoticed.
    const std::optional<int> raceDay =
        RaceDayIndex(FormatText("%04d%02d%02d", command.year, command.month, command.day));
    if (raceDay) {
      std::printf("* --add-hours %d: %02d/%02d/%04d is race day %d\n", dialog.timeCorrection * 24,
                  command.day, command.month, command.year, *raceDay + 1);
    } else {
      std::printf("* --add-hours 0: %02d/%02d/%04d is not a race day\n", command.day, command.month,
                  command.year);
    }
  }
  std::fflush(stdout);
  // The information lines above are still printed before this failure.
  if (dialog.Detections().empty()) return Fail("no detection to save in the selected time range");

  dialog.outputPath = output;
  CImportRequest request =
      dialog.TakeRequest(kImportSave, ReadIntSetting("Settings", "BAbsClock", 0));
  request.boxId = command.box;
  // Cleared so they are not written again after being printed above.
  request.infoLines.clear();  // printed above already

  // Log lines echo to standard output only while the save runs; the echo is turned off again
  // before the result is checked.
  SetLogStdoutEcho(true);
  AttachLogWindow(nullptr);
  CNoProgress progress;
  const bool saved = ImportBoxDetections(request, progress, prompts);
  DetachLogWindow();
  SetLogStdoutEcho(false);
  if (!saved) return Fail("cannot write " + output);
  return 0;
}
