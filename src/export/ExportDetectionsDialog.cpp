/*
 * Holds the detections export dialog's state and steps. Open reads the stored settings and takes a
 * snapshot of the results, and Filter turns that snapshot into one row per passage rank through
 * ReadDelta, ComputePassages and ApplyPassages. The selection, the handicap and the kind then pick
 * what is exported, and Export (PrepareExport, then WriteExport) writes, archives and queues the
 * files. Close stores the settings back and empties the data.
 */
#include "export/ExportDetectionsDialog.h"

#include <algorithm>
#include <memory>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "export/ExportKind.h"
#include "export/ExportLinesDialog.h"
#include "ftp/FtpQueue.h"
#include "platform/PathText.h"
#include "platform/TextUtil.h"

namespace {

std::string DefaultSite() {
  return ReadTextSetting("FtpSettings", "Site", "");
}

}  // namespace

// Every file gets its own job, named on the server by its file-name part alone; nothing here can
// fail, so the result is always "".
std::string QueueUploadsToDefaultServer(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    auto job = std::make_unique<CFtpJob>(kFtpUpload);  // the default server's fields
    job->SetLocalFile(file);
    job->SetRemoteName(FileNamePart(file));
    QueueFtpJob(std::move(job));
  }
  return {};
}

CExportDetectionsDialogModel::CExportDetectionsDialogModel(IOperatorPrompts& prompts)
    : m_prompts(prompts) {}

void CExportDetectionsDialogModel::Open() {
  delta = ReadTextSetting(kExportDetectionsSection, "Delta", "");
  handicapText = ReadTextSetting(kExportDetectionsSection, "Handicap", kNoHandicapText);
  // The handicap starts from a cleared value before the stored text is parsed.
  m_handicap.Clear();
  m_handicap.ParseTime(handicapText);
  exportPath = ReadTextSetting(kExportDetectionsSection, "ExportPath", "");
  genericName = ReadTextSetting(kExportDetectionsSection, "GenericFilename", "export");
  ftp = ReadIntSetting(kExportDetectionsSection, "BFtpExport", 0) != 0;
  zip = ReadIntSetting(kExportDetectionsSection, "BZip", 0) != 0;
  // A stored kind outside 0-2, say 7, reads as 0 (detection times).
  kind = ValidExportKind(ReadIntSetting(kExportDetectionsSection, "DisplayDetectionType", 0));
  m_snapshot.clear();
  TakeResultSnapshot(m_snapshot, "");
  m_kept.clear();
  // Rows and selection stay empty until the first Filter; the label counts only the snapshot's
  // detections.
  m_rows.clear();
  m_selection.clear();
  m_listLabel = FormatText("%d détections", static_cast<int>(m_snapshot.size()));
}

std::vector<std::string> CExportDetectionsDialogModel::ColumnTitles() {
  return {"#", Tr("Runners", "Coureurs"), Tr("Best time", "Meill. Temps"), Tr("Bib", "Dossard")};
}

std::vector<std::string> CExportDetectionsDialogModel::RowTexts(std::size_t row) const {
  // at() throws std::out_of_range for a row beyond the list.
  const CStatEntry& entry = m_rows.at(row);
  // "1 runner" for one runner, "3 runners" for three.
  const char* plural = entry.exactCount > 1 ? "s" : "";
  return {std::to_string(entry.line),
          FormatText(Tr("%d runner%s", "%d coureur%s"), entry.exactCount, plural),
          BestTimeText(kind, entry.bestTime, m_handicap), entry.bestBib};
}

bool CExportDetectionsDialogModel::Filter() {
  CChrono minDelta;
  // When the delta does not parse, the rows, the kept passages and the selection stay as they
  // were.
  if (!ReadDelta(minDelta)) return false;
  ApplyPassages(ComputePassages(minDelta));
  return true;
}

bool CExportDetectionsDialogModel::ReadDelta(CChrono& minDelta) {
  if (minDelta.ParseTime(delta)) return true;
  m_prompts.ShowMessage(kInvalidDeltaMessage, EPromptIcon::kExclamation);
  return false;
}

CExportDetectionsDialogModel::CPassages CExportDetectionsDialogModel::ComputePassages(
    const CChrono& minDelta) const {
  // Reads only m_snapshot and writes only out, so it can run off the dialog's thread while the
  // dialog is left alone.
  CPassages out;
  int lineCount = 0;
  int runners = 0;
  out.rows =
      SplitIntoLines(RefsOf(m_snapshot), out.kept, minDelta, lineCount, runners, &out.memoryFailed);
  out.listLabel = FormatText("%d Détections, %d Coureurs. Nombre maximum de passages : %d",
                             static_cast<int>(m_snapshot.size()), runners, lineCount);
  return out;
}

void CExportDetectionsDialogModel::ApplyPassages(CPassages&& passages) {
  // The rows are applied even after a memory failure, with the message shown first.
  if (passages.memoryFailed) m_prompts.ShowMessage(kSortMemoryError, EPromptIcon::kStop);
  m_kept = std::move(passages.kept);
  m_rows = std::move(passages.rows);
  m_listLabel = std::move(passages.listLabel);
  // Selected indices that no longer name a row are dropped: the selection {0, 4} over 3 new rows
  // becomes {0}.
  std::erase_if(m_selection, [this](std::size_t index) { return index >= m_rows.size(); });
}

void CExportDetectionsDialogModel::SetSelection(std::vector<std::size_t> rows) {
  // With 6 rows, {5, 2, 2, 9} becomes {2, 5}: out of range dropped, then sorted and deduplicated.
  std::erase_if(rows, [this](std::size_t index) { return index >= m_rows.size(); });
  std::sort(rows.begin(), rows.end());  // files are written in list order
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  m_selection = std::move(rows);
}

std::string CExportDetectionsDialogModel::DataToExportText() const {
  return ::DataToExportText(static_cast<int>(m_selection.size()), kind);
}

void CExportDetectionsDialogModel::SetKind(int newKind) {
  kind = ValidExportKind(newKind);
}

bool CExportDetectionsDialogModel::BeginRealign(CRealignModel& realign) const {
  // Realigning needs exactly one row, whose bib, rank and best time seed the realign model
  // together with the current handicap.
  if (m_selection.size() != 1) return false;
  const CStatEntry& row = m_rows[m_selection.front()];
  realign = CRealignModel(row.bestBib, row.line, row.bestTime, m_handicap);
  return true;
}

void CExportDetectionsDialogModel::ApplyRealign(const CRealignModel& realign) {
  m_handicap = realign.NewHandicap();
  // The text follows the new handicap, so that Close stores it.
  handicapText = m_handicap.Format();
}

bool CExportDetectionsDialogModel::ResetHandicap() {
  // A "no" leaves the handicap and its text unchanged.
  if (!m_prompts.AskYesNo(ResetHandicapQuestion(), EPromptIcon::kQuestion, false)) return false;
  m_handicap.Clear();
  handicapText = kNoHandicapText;
  return true;
}

std::string CExportDetectionsDialogModel::FtpTooltip() const {
  const std::string site = DefaultSite();
  if (site.empty()) return Tr("No FTP settings defined!", "Paramètres FTP non définis !");
  return std::string(Tr("Transfer to ", "Transfert vers ")) + site;
}

bool CExportDetectionsDialogModel::FtpTickOpensServerDialog() const {
  return DefaultSite().empty();
}

const char* CExportDetectionsDialogModel::FtpButtonTooltip() {
  return Tr("FTP transfer settings", "Paramétrage serveur FTP");
}

bool CExportDetectionsDialogModel::Export() {
  if (!PrepareExport()) return false;
  WriteExport(m_prompts);
  return true;
}

bool CExportDetectionsDialogModel::PrepareExport() {
  if (m_selection.empty()) return false;
  // The last argument is true when FTP is ticked but no default site is set.
  return CheckExportTarget(m_prompts, genericName, exportPath, ftp && DefaultSite().empty());
}

void CExportDetectionsDialogModel::WriteExport(IOperatorPrompts& prompts) const {
  CExportOutcome outcome;
  int memoryFailures = 0;
  {
    // Held from the working folder until the uploads are queued; no prompt is shown while it is
    // held.
    const std::unique_lock delivery = LockExportDelivery();
    CWorkingFolder folder;
    // With zip the files go into a sub-folder named after the generic name, e.g. "/x/run" for the
    // path "/x" and the name "run".
    MakeWorkingFolder(exportPath, genericName, zip, folder);
    const std::string generic = FileNameSafe(genericName);
    for (std::size_t index : m_selection) {
      const int n = m_rows[index].line;
      CWorkRefs passage;
      bool rowFailed = false;
      KeepNthPass(m_kept, passage, n, &rowFailed);
      // A row whose passage could not be extracted is skipped; its message waits until the lock is
      // released.
      if (rowFailed) {
        ++memoryFailures;  // told once the delivery lock is released
        continue;
      }
      // For example the rank 3 under "/x" with the name "run" gives "/x/run-3.zid", or
      // "/x/run-3-ljk.txt" for the LOGICA kind.
      const std::string path =
          folder.path + "/" + generic + "-" + std::to_string(n) + ExportKindExtension(kind);
      WriteExportFile(path, ExportFileContent(kind, passage, m_handicap), outcome);
    }
    // Packing comes before sending, so with zip only the archive is uploaded.
    if (zip) PackExport(folder, outcome);
    if (ftp) SendExport(outcome, QueueUploadsToDefaultServer);
  }
  // One message per row that failed.
  for (int i = 0; i < memoryFailures; ++i)
    prompts.ShowMessage(kSortMemoryError, EPromptIcon::kStop);
  const std::string summary = ExportSummary(outcome);
  if (!summary.empty()) prompts.ShowMessage(summary, EPromptIcon::kInformation);
}

void CExportDetectionsDialogModel::Close() {
  WriteTextSetting(kExportDetectionsSection, "Delta", delta);
  WriteTextSetting(kExportDetectionsSection, "Handicap", handicapText);
  WriteTextSetting(kExportDetectionsSection, "ExportPath", exportPath);
  WriteTextSetting(kExportDetectionsSection, "GenericFilename", genericName);
  WriteIntSetting(kExportDetectionsSection, "BFtpExport", ftp ? 1 : 0);
  WriteIntSetting(kExportDetectionsSection, "BZip", zip ? 1 : 0);
  WriteIntSetting(kExportDetectionsSection, "DisplayDetectionType", kind);
  // The snapshot and its derived data are released; the next Open takes a new snapshot.
  m_rows.clear();
  m_selection.clear();
  m_kept.clear();
  m_snapshot.clear();
}
