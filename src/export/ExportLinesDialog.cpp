/*
 * Backs the detection-lines export dialog with state its window binds to. Open loads the fields
 * from the settings and copies the valid recorded detections into m_snapshot; the rows stay empty
 * until RefreshRepartition, or its three steps, group that snapshot by detector and split each
 * group into passages. Handicap edits are stored at once and then recompute the rows.
 * PrepareExport builds a request that points into m_snapshot, so an export must finish before
 * Close stores the fields and clears the rows, selection and snapshot.
 */
#include "export/ExportLinesDialog.h"

#include <cstdio>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "export/ExportKind.h"
#include "export/ExportLines.h"
#include "platform/TextUtil.h"

namespace {

// The separator goes only between labels: {"a", "b"} joined with a back-slash gives "a\b", and no
// labels give an empty text.
std::string JoinLabels(const std::vector<std::string>& labels, const char* separator) {
  std::string joined;
  for (const std::string& label : labels) {
    if (!joined.empty()) joined += separator;
    joined += label;
  }
  return joined;
}

// Reads the leading integer of the spin text; text that does not start with a number, or a value
// below 1, falls back to 2, so "5" gives 5 and "0" or "x" give 2.
int PeriodMinutes(const std::string& text) {
  int minutes = 0;
  if (std::sscanf(text.c_str(), "%d", &minutes) != 1 || minutes < 1) return 2;
  return minutes;
}

}  // namespace

// Zero files give "aucune"; above one, both nouns take the plural, so 3 gives "3 fichiers de
// détections - " followed by the kind's text.
std::string DataToExportText(int fileCount, int kind) {
  if (fileCount == 0) return "aucune";
  const char* plural = fileCount > 1 ? "s" : "";
  return FormatText("%d fichier%s de détection%s", fileCount, plural, plural) + " - " +
         ExportKindText(kind);
}

// Both texts are trimmed in place, so the caller keeps, and Close later stores, the trimmed
// values; only the first failing check is shown.
bool CheckExportTarget(IOperatorPrompts& prompts, std::string& genericName, std::string& exportPath,
                       bool ftpWithoutServer) {
  exportPath = std::string(TrimBlanks(exportPath));
  genericName = std::string(TrimBlanks(genericName));
  const char* refusal = nullptr;
  if (genericName.empty()) {
    refusal = Tr("Destination filename mandatory!", "Nom de fichier obligatoire !");
  } else if (exportPath.empty()) {
    refusal = Tr("Destination folder mandatory!", "Nom de répertoire obligatoire !");
  } else if (ftpWithoutServer) {
    refusal = Tr("No FTP settings defined!", "Paramètres FTP non définis !");
  }
  if (refusal == nullptr) return true;
  prompts.ShowMessage(refusal, EPromptIcon::kExclamation);
  return false;
}

std::vector<std::string> ExportKindCaptions() {
  return {"Heure de détection", "Temps de passage", "Temps au format Logica"};
}

const char* ResetHandicapTooltip() {
  return Tr("Reset handicap", "Remise à 0 du handicap");
}

const char* ResetHandicapQuestion() {
  return Tr("Do you really want to reset detector handicap to 0?",
            "Voulez vous vraiment remettre à 0 le handicap ?");
}

CExportLinesDialogModel::CExportLinesDialogModel(IOperatorPrompts& prompts) : m_prompts(prompts) {}

void CExportLinesDialogModel::Open() {
  delta = ReadTextSetting(kExportLinesSection, "Delta", "");
  exportPath = ReadTextSetting(kExportLinesSection, "ExportPath", "");
  genericName = ReadTextSetting(kExportLinesSection, "GenericFilename", "export");
  ftp = ReadIntSetting(kExportLinesSection, "BFtpExport", 0) != 0;
  zip = ReadIntSetting(kExportLinesSection, "BZip", 0) != 0;
  backgroundExport = ReadIntSetting(kBackgroundExportSection, "BExport", 0) != 0;
  periodText = std::to_string(ReadIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 2));
  kind = ValidExportKind(ReadIntSetting(kExportLinesSection, "DisplayDetectionType", 0));
  m_snapshot.clear();
  // The snapshot is taken once, from every detector; later refreshes and exports reuse it, so
  // detections recorded after Open appear only when the dialog is opened again.
  TakeResultSnapshot(m_snapshot, "");
  m_rows.clear();
  m_selection.clear();
  m_fileCount = 0;
}

std::vector<std::string> CExportLinesDialogModel::ColumnTitles() {
  return {Tr("Det.", "Dét."),   "MaxPass", Tr("Count", "Nb"), Tr("Best time", "Meill. Temps"),
          Tr("Bib", "Dossard"), "Handicap"};
}

std::vector<std::string> CExportLinesDialogModel::RowTexts(std::size_t row) const {
  const CStatLineEntry& entry = m_rows.at(row);
  return {entry.detectorId,
          std::to_string(entry.lineCount),
          std::to_string(entry.detectionCount),
          BestTimeText(kind, entry.bestTime, entry.handicap),
          entry.bestBib,
          entry.handicap.Format()};
}

bool CExportLinesDialogModel::RefreshRepartition() {
  CChrono minDelta;
  // An unreadable delta returns before anything changes, so the previous rows stay shown.
  if (!ReadDelta(minDelta)) return false;
  ApplyRepartition(ComputeRepartition(minDelta));
  return true;
}

bool CExportLinesDialogModel::ReadDelta(CChrono& minDelta) {
  if (minDelta.ParseTime(delta)) return true;
  m_prompts.ShowMessage(kInvalidDeltaMessage, EPromptIcon::kExclamation);
  return false;
}

CExportLinesDialogModel::CRepartition CExportLinesDialogModel::ComputeRepartition(
    const CChrono& minDelta) const {
  CRepartition out;
  const CWorkRefs all = RefsOf(m_snapshot);
  bool memoryFailed = false;
  std::vector<CWorkRefs> groups;
  // groups[d] holds the detections of rows[d], so both are walked by the same index; when
  // BuildDetectorRows runs out of memory both are empty and only the notice is returned.
  out.rows = BuildDetectorRows(all, &memoryFailed, &groups);
  if (memoryFailed) out.notices.push_back(kRowsMemoryError);
  for (std::size_t d = 0; d < out.rows.size(); ++d) {
    CStatLineEntry& row = out.rows[d];
    CWorkRefs kept;
    int runners = 0;
    bool sortFailed = false;
    // kept is local to each row: only its size is used, replacing the detector's total detection
    // count with the number left after the delta filter.
    SplitIntoLines(groups[d], kept, minDelta, row.lineCount, runners, &sortFailed);
    // A detector whose split fails keeps 0 lines and 0 detections and adds its own notice, so
    // several failures show several messages.
    if (sortFailed) out.notices.push_back(kSortMemoryError);
    row.detectionCount = static_cast<int>(kept.size());
    row.handicap = ReadDetectorHandicap(row.detectorId);
    // One file per detector and passage: detectors with 3 and 2 lines give fileCount 5.
    out.fileCount += row.lineCount;
  }
  return out;
}

void CExportLinesDialogModel::ApplyRepartition(CRepartition&& repartition) {
  for (const char* notice : repartition.notices) {
    m_prompts.ShowMessage(notice, EPromptIcon::kStop);
  }
  m_rows = std::move(repartition.rows);
  m_fileCount = repartition.fileCount;
  // Selected indices at or past the new row count are dropped, so HandicapLabel, BeginRealign and
  // the handicap edits never index past m_rows.
  std::erase_if(m_selection, [this](std::size_t index) { return index >= m_rows.size(); });
}

std::string CExportLinesDialogModel::DataToExportText() const {
  return ::DataToExportText(m_fileCount, kind);
}

void CExportLinesDialogModel::SetSelection(std::vector<std::size_t> rows) {
  std::erase_if(rows, [this](std::size_t index) { return index >= m_rows.size(); });
  m_selection = std::move(rows);
}

std::string CExportLinesDialogModel::HandicapLabel() const {
  if (m_selection.size() != 1) return "...";
  return m_rows[m_selection.front()].handicap.Format();
}

void CExportLinesDialogModel::SetKind(int newKind) {
  kind = ValidExportKind(newKind);
}

bool CExportLinesDialogModel::BeginRealign(CRealignModel& realign) const {
  if (m_selection.size() != 1) return false;
  const CStatLineEntry& row = m_rows[m_selection.front()];
  // The realignment starts from the row's earliest detection, as passage 1, with the detector's
  // current handicap.
  realign = CRealignModel(row.bestBib, 1, row.bestTime, row.handicap);
  return true;
}

void CExportLinesDialogModel::ApplyRealign(const CRealignModel& realign) {
  if (m_selection.size() != 1) return;
  CStatLineEntry& row = m_rows[m_selection.front()];
  // The handicap is stored before the refresh, so it is kept even when the delta then fails to
  // read and the rows are not rebuilt.
  row.handicap = realign.NewHandicap();
  StoreDetectorHandicap(row.detectorId, row.handicap);
  RefreshRepartition();
}

bool CExportLinesDialogModel::ResetHandicap() {
  if (m_selection.size() != 1) return false;
  if (!m_prompts.AskYesNo(ResetHandicapQuestion(), EPromptIcon::kQuestion, false)) return false;
  CStatLineEntry& row = m_rows[m_selection.front()];
  row.handicap.Clear();
  WriteTextSetting(kExportLinesSection, "Handicap-" + row.detectorId, kNoHandicapText);
  RefreshRepartition();
  return true;
}

std::vector<std::string> CExportLinesDialogModel::ChosenFtpLabels() const {
  return SplitFtpLabels(ReadTextSetting(kExportLinesSection, "FtpServersList", ""));
}

void CExportLinesDialogModel::StoreFtpLabels(const std::vector<std::string>& ticked) {
  WriteTextSetting(kExportLinesSection, "FtpServersList", JoinLabels(ticked, "\\"));
}

std::string CExportLinesDialogModel::FtpLabelText() const {
  const std::vector<std::string> labels = ChosenFtpLabels();
  if (labels.empty()) return Tr(" <No FTP server>", "<Aucun serveur FTP>");
  return JoinLabels(labels, ", ");
}

std::string CExportLinesDialogModel::FtpTooltip() const {
  const std::vector<std::string> labels = ChosenFtpLabels();
  if (labels.empty()) return Tr("No FTP settings defined!", "Paramètres FTP non définis !");
  return std::string(Tr("Transfer to ", "Transfert vers ")) + JoinLabels(labels, ", ");
}

bool CExportLinesDialogModel::FtpTickOpensServerChoice() const {
  // An empty list means no server is ticked; PrepareExport refuses an FTP export in that case.
  return ReadTextSetting(kExportLinesSection, "FtpServersList", "").empty();
}

bool CExportLinesDialogModel::ExportNow() {
  CExportLinesRequest request;
  if (!PrepareExport(request)) return false;
  // The outcome of ExportLines is not looked at: true only means the checks passed and the export
  // ran.
  ExportLines(request, &m_prompts);
  return true;
}

bool CExportLinesDialogModel::PrepareExport(CExportLinesRequest& request) {
  // No rows gives no export and no message, since the export button is disabled then.
  if (m_rows.empty()) return false;
  if (!request.minDelta.ParseTime(delta)) {
    m_prompts.ShowMessage(kInvalidDeltaMessage, EPromptIcon::kExclamation);
    return false;
  }
  if (!CheckExportTarget(m_prompts, genericName, exportPath, ftp && FtpTickOpensServerChoice())) {
    return false;
  }
  // quiet stays false, so this export ends with its summary message.
  request.snapshot = &m_snapshot;
  request.exportKind = kind;
  request.exportFolder = exportPath;
  request.genericName = genericName;
  request.zip = zip;
  request.ftp = ftp;
  return true;
}

void CExportLinesDialogModel::Close() {
  WriteTextSetting(kExportLinesSection, "Delta", delta);
  WriteTextSetting(kExportLinesSection, "ExportPath", exportPath);
  WriteTextSetting(kExportLinesSection, "GenericFilename", genericName);
  WriteIntSetting(kExportLinesSection, "BFtpExport", ftp ? 1 : 0);
  WriteIntSetting(kExportLinesSection, "DisplayDetectionType", kind);
  WriteIntSetting(kExportLinesSection, "BZip", zip ? 1 : 0);
  WriteIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", PeriodMinutes(periodText));
  WriteIntSetting(kBackgroundExportSection, "BExport", backgroundExport ? 1 : 0);
  m_rows.clear();
  m_selection.clear();
  // Clearing the snapshot leaves any request PrepareExport built earlier pointing at freed copies.
  m_snapshot.clear();
}
