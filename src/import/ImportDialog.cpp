/*
 * Holds and checks the state of the import dialog. Open fills in the date, times and paths, and
 * PrepareSearch validates them into a CBoxFileSearch. The search results then feed the marker
 * menus and, through TakeRequest, the request for ImportBoxDetections. The model is itself the
 * IImportReport of its searches and gathers their information lines. Date, times and file path are
 * remembered for the run of the program, while the two folders go to the settings on Close.
 */
#include "import/ImportDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "core/RaceDays.h"
#include "platform/PathText.h"
#include "platform/TextUtil.h"

namespace {

// When the information list reaches 8000 lines, its oldest 2000 are removed at once, so it never
// holds more than 8000.
constexpr std::size_t kInfoMax = 8000;
constexpr std::size_t kInfoPurge = 2000;
constexpr const char* kSection = "ImportDetections";

// Kept for the program run, not in the settings.
struct CRemembered {
  bool set = false;
  std::string date;  // "%02d/%02d/%04d"
  std::string start = "00:00:00";
  std::string end = "23:59:59";
  std::string path;
};
CRemembered& Remembered() {
  static CRemembered remembered;
  return remembered;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // Only regular files count; a folder of that name does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The chosen day at a time of day, as a local date-time to the second.
bool DayAt(int year, int month, int day, const CChrono& time, CChrono& out) {
  char date[16];
  char text[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  const int32_t s = time.Seconds();
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.0", s / 3600, s / 60 % 60, s % 60);
  // The date and time are passed as text so that ParseDateTimeMs does the conversion and its
  // checks. Its result is what PrepareSearch tests.
  return out.ParseDateTimeMs(date, text);
}

}  // namespace

std::string WithZidExtension(const std::string& path) {
  // The test ignores case, so "RUN.ZID" is kept as it is, while "run" becomes "run.zid".
  if (path.size() >= 4 && EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".zid")) {
    return path;
  }
  return path + ".zid";
}

CImportDialogModel::CImportDialogModel(IOperatorPrompts& prompts) : m_prompts(prompts) {}

void CImportDialogModel::Open() {
  const CRemembered& remembered = Remembered();
  if (remembered.set) {
    std::sscanf(remembered.date.c_str(), "%d/%d/%d", &day, &month, &year);
    startText = remembered.start;
    endText = remembered.end;
    filePath = remembered.path;
  } else {
    CChrono now(EChronoInit::kNow);
    const std::time_t t = now.Seconds();
    std::tm local{};
    localtime_r(&t, &local);
    day = local.tm_mday;
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
  }
  parseDir = ReadTextSetting(kSection, "CurrentParseDir", "");
  saveDir = ReadTextSetting(kSection, "CurrentSaveDir", "");
  // The correction is reset on every open; PrepareSearch sets it again from the race day.
  timeCorrection = 0;
}

void CImportDialogModel::ChooseFile(const std::string& path) {
  filePath = path;
  parseDir = FolderPart(path);
}

void CImportDialogModel::ChooseOutput(const std::string& path) {
  outputPath = path;
  saveDir = FolderPart(path);
}

std::vector<std::string> CImportDialogModel::BoxIdChoices() {
  std::vector<std::string> choices = {"31     CLASSIC"};
  // This gives 22 entries: "31     CLASSIC" first, then "10     " through "30     ".
  for (int id = 10; id <= 30; ++id) choices.push_back(std::to_string(id) + "     ");
  return choices;
}

std::vector<std::string> CImportDialogModel::TimeCorrectionChoices() {
  return {Tr("Use times as-is", "Utiliser le temps tel quel"),
          Tr("Add 24 hours to times", "Ajouter 24h aux temps"),
          Tr("Add 48 hours to times", "Ajouter 48h aux temps"),
          Tr("Add 72 hours to times", "Ajouter 72h aux temps")};
}

std::string CImportDialogModel::BoxId() const {
  const auto choices = BoxIdChoices();
  if (boxChoice < 0 || boxChoice >= static_cast<int>(choices.size())) return {};
  const std::string& text = choices[static_cast<std::size_t>(boxChoice)];
  // The id is the text before the first blank, such as "31" for the first entry. An out-of-range
  // boxChoice gives an empty id.
  return text.substr(0, text.find(' '));
}

std::string CImportDialogModel::CorrectionLabel() const {
  return timeCorrection > 0 ? FormatText("+%dh", timeCorrection * 24) : std::string();
}

const char* CImportDialogModel::StartMarkerTooltip() {
  return Tr("Use a marker (if any) to init start time",
            "Utiliser un marqueur (s'il y en a) pour initialiser l'heure de début");
}

const char* CImportDialogModel::EndMarkerTooltip() {
  return Tr("Use a marker (if any) to init end time",
            "Utiliser un marqueur (s'il y en a) pour initialiser l'heure de fin");
}

bool CImportDialogModel::Search() {
  CBoxFileSearch search;
  if (!PrepareSearch(search)) return false;
  // The whole parse runs here, with this model as its report. Its result is not checked, so a file
  // that cannot be opened leaves empty results, with the error line among the information lines.
  ParseBoxFile(filePath, search, *this);
  m_search = std::move(search);
  return true;
}

// For a search parsed elsewhere: its information lines are appended to this model's list, and its
// results then replace the current ones.
void CImportDialogModel::FinishSearch(CBoxFileSearch&& search,
                                      const std::vector<std::string>& infoLines) {
  for (const std::string& line : infoLines) AddInfo(line);
  m_search = std::move(search);
}

bool CImportDialogModel::PrepareSearch(CBoxFileSearch& search) {
  focus.clear();
  CRemembered& remembered = Remembered();
  // The inputs are remembered before they are checked, so invalid values are shown again on the
  // next open.
  remembered.set = true;
  remembered.date = FormatText("%02d/%02d/%04d", day, month, year);
  remembered.start = startText;
  remembered.end = endText;
  remembered.path = filePath;
  CChrono startTime;
  CChrono endTime;
  if (!startTime.ParseTime(startText)) {
    m_prompts.ShowMessage(Tr("Start Time is invalid !", "Heure de début invalide !"),
                          EPromptIcon::kExclamation);
    // focus names the field the dialog should select; it is cleared on entry.
    focus = "start";
    return false;
  }
  if (!endTime.ParseTime(endText)) {
    m_prompts.ShowMessage(Tr("End Time is invalid !", "Heure de fin invalide !"),
                          EPromptIcon::kExclamation);
    focus = "end";
    return false;
  }
  const std::optional<int> raceDay = RaceDayIndex(FormatText("%04d%02d%02d", year, month, day));
  // A date that is not a race day gives a correction of 0.
  timeCorrection = raceDay.value_or(0);
  if (!DayAt(year, month, day, startTime, search.start) ||
      !DayAt(year, month, day, endTime, search.end) ||
      !DayAt(year, month, day, CChrono(), search.midnight)) {
    // A day the calendar does not have, or a time past 23:59:59.
    m_prompts.ShowMessage(Tr("Start Time is invalid !", "Heure de début invalide !"),
                          EPromptIcon::kExclamation);
    focus = "start";
    return false;
  }
  if (filePath.empty() || !FileExists(filePath)) {
    m_prompts.ShowMessage(FormatText(Tr("File to import is empty or does not exist\n%s",
                                        "Le fichier à importer est vide ou n'existe pas\n%s"),
                                     filePath.c_str()),
                          EPromptIcon::kExclamation);
    focus = "file";
    return false;
  }
  // The information list is cleared only once every check has passed, so a refused search leaves
  // the previous lines.
  m_info.clear();
  AddInfo(FormatText(Tr("Import TimingSense detections from file %s",
                        "Import de détections TimingSense depuis le fichier %s"),
                     filePath.c_str()));
  AddInfo(FormatText(
      Tr("Import detections on %s between %s and %s", "Import des détections du %s entre %s et %s"),
      search.start.FormatFrenchDate().c_str(), startTime.FormatSeconds().c_str(),
      endTime.FormatSeconds().c_str()));
  search.showAnomalies = showAnomalies;
  // The purge interval is read again on each search and is 50 ms when unset.
  search.purgeMs = ReadIntSetting("Settings", "GTSenseIgnoreInputMsDelta", 50);
  return true;
}

std::vector<std::string> CImportDialogModel::StartMenu() const {
  // Entry 0 is the start of day, so marker i is entry i + 1; ChooseStart uses the same numbering.
  std::vector<std::string> entries = {"00:00:00 : Début de journée"};
  for (const CIpicoMarker& marker : m_search.markers) {
    entries.push_back(marker.timeOfDay.FormatSeconds() + " : " + marker.text);
  }
  return entries;
}

std::vector<std::string> CImportDialogModel::EndMenu() const {
  std::vector<std::string> entries;
  for (const CIpicoMarker& marker : m_search.markers) {
    entries.push_back(marker.timeOfDay.FormatSeconds() + " : " + marker.text);
  }
  // The end of day comes last here, so markers are entries 0 to size - 1 and the end of day is
  // entry size, as ChooseEnd expects.
  entries.push_back(Tr("23:59:59 : End of day", "23:59:59 : Fin de journée"));
  return entries;
}

void CImportDialogModel::ChooseStart(std::size_t entry) {
  if (entry == 0) {
    startText = "00:00:00";
  } else if (entry <= m_search.markers.size()) {
    startText = m_search.markers[entry - 1].timeOfDay.FormatSeconds();
  }
}

void CImportDialogModel::ChooseEnd(std::size_t entry) {
  if (entry < m_search.markers.size()) {
    endText = m_search.markers[entry].timeOfDay.FormatSeconds();
  } else if (entry == m_search.markers.size()) {
    endText = "23:59:59";
  }
}

bool CImportDialogModel::Import() {
  if (!ActionsEnabled()) return false;
  return m_prompts.AskYesNo(
      Tr("This operation will merge detections found in this file with those directly got from "
         "box(es)\nAre you sure you want to proceed?",
         "Cette opération va fusionner les détections trouvées dans ce fichier avec celles "
         "directement issues des boîtiers\nEtes vous certain de vouloir le faire ?"),
      EPromptIcon::kQuestion, false);
}

bool CImportDialogModel::SaveToFile() {
  if (!ActionsEnabled()) return false;
  focus.clear();
  // A path made only of blanks counts as no path.
  if (TrimBlanks(outputPath).empty()) {
    m_prompts.ShowMessage(Tr("No output file is speci"
                             "fied...",
                             "Aucun fichier de sortie n'est spécifié..."),
                          EPromptIcon::kExclamation);
    focus = "output";
    return false;
  }
  outputPath = WithZidExtension(outputPath);
  // The file is removed after a yes because the save appends to its output file. A no keeps the
  // file and cancels the save.
  if (FileExists(outputPath)) {
    if (!m_prompts.AskYesNo(
            FormatText(Tr("File\n%s\nalready exists. It will be replaced by this operation.\nAre "
                          "you sure?",
                          "Le fichier\n%s\nexiste déjà. Il sera écrasé par cette opération.\nEtes "
                          "vous certain ?"),
                       outputPath.c_str()),
            EPromptIcon::kQuestion, false)) {
      return false;
    }
    ::unlink(outputPath.c_str());
  }
  return true;
}

CImportRequest CImportDialogModel::TakeRequest(int action, int absClock) {
  CImportRequest request;
  request.action = action;
  request.detections = std::move(m_search.detections);
  // clear puts the moved-from list in a known empty state, so a second request carries no
  // detections.
  m_search.detections.clear();
  request.boxId = BoxId();
  request.timeCorrection = timeCorrection;
  if (action == kImportSave) request.outputPath = outputPath;
  request.infoLines = m_info;
  request.absClock = absClock;
  return request;
}

void CImportDialogModel::Close() {
  WriteTextSetting(kSection, "CurrentParseDir", parseDir);
  WriteTextSetting(kSection, "CurrentSaveDir", saveDir);
}

void CImportDialogModel::AddInfo(const std::string& line) {
  if (m_info.size() >= kInfoMax) m_info.erase(m_info.begin(), m_info.begin() + kInfoPurge);
  m_info.push_back(line);
}

bool CImportDialogModel::ShowProgress(const std::string& text) {
  progressText = text;
  // This never asks to stop; the text is only stored for the dialog to show.
  return false;
}
