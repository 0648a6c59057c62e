#pragma once

#include <string>
#include <vector>

#include "export/ExportLines.h"
#include "export/Handicap.h"
#include "export/RunnerStats.h"
#include "export/WorkResult.h"

class IOperatorPrompts;

// The detection-lines export dialog without its widgets: the fields, the rows per detector,
// the handicaps, the checks and what each button does. The window binds the public fields.
class CExportLinesDialogModel {
 public:
  explicit CExportLinesDialogModel(IOperatorPrompts& prompts);

  // Opening: the fields from the settings and the snapshot; the list stays empty.
  void Open();

  std::string delta;
  std::string exportPath;
  std::string genericName;
  bool ftp = false;
  bool zip = false;
  bool backgroundExport = false;
  std::string periodText;  // minutes, 1 to 10 with the spin control
  int kind = 0;

  static std::vector<std::string> ColumnTitles();
  const std::vector<CStatLineEntry>& Rows() const { return m_rows; }
  // Detector, lines, kept detections, best time in the kind's form, best bib, handicap.
  std::vector<std::string> RowTexts(std::size_t row) const;
  std::size_t SnapshotSize() const { return m_snapshot.size(); }

  // "Filtrer": false (with the message) when "Delta" does not read; the rows are kept then.
  bool RefreshRepartition();
  // The same in steps, for the computation off the dialog's thread: the delta (false, with
  // the message, when it does not read); the rows, reading only the snapshot and the stored
  // handicaps; then the rows here, with any memory message.
  struct CRepartition {
    std::vector<CStatLineEntry> rows;
    int fileCount = 0;
    std::vector<const char*> notices;
  };
  bool ReadDelta(CChrono& minDelta);
  CRepartition ComputeRepartition(const CChrono& minDelta) const;
  void ApplyRepartition(CRepartition&& repartition);
  int FileCount() const { return m_fileCount; }
  std::string DataToExportText() const;  // the "Données à exporter :" label

  void SetSelection(std::vector<std::size_t> rows);
  const std::vector<std::size_t>& Selection() const { return m_selection; }
  std::string HandicapLabel() const;
  bool HandicapButtonsEnabled() const { return m_selection.size() == 1; }
  bool KindsEnabled() const { return !m_rows.empty(); }
  bool ExportEnabled() const { return !m_rows.empty(); }
  void SetKind(int newKind);

  // "Recalage...": the realignment dialog's model for the selected row; the window runs it and,
  // on OK, hands it back to ApplyRealign, which stores the handicap at once.
  bool BeginRealign(CRealignModel& realign) const;
  void ApplyRealign(const CRealignModel& realign);
  // The reset button: asks, and on yes stores "00:00:00.00". True when reset.
  bool ResetHandicap();

  // The FTP servers: the ticked labels for the server list dialog, and its answer on OK.
  std::vector<std::string> ChosenFtpLabels() const;
  void StoreFtpLabels(const std::vector<std::string>& ticked);
  std::string FtpLabelText() const;
  std::string FtpTooltip() const;
  // Ticking the FTP box with no server chosen opens the server choice at once.
  bool FtpTickOpensServerChoice() const;

  // "Exporter maintenant": the checks, then the export. False when nothing was exported.
  bool ExportNow();
  // The same in two steps, for an export off the dialog's thread: the checks (with their
  // messages) and the request, which points into this dialog's snapshot; then ExportLines.
  bool PrepareExport(CExportLinesRequest& request);
  // "Fermer": stores the fields.
  void Close();

 private:
  IOperatorPrompts& m_prompts;
  CWorkList m_snapshot;
  std::vector<CStatLineEntry> m_rows;
  std::vector<std::size_t> m_selection;
  int m_fileCount = 0;
};

// Text helpers shared by both export dialogs.
// The three kind radio buttons, in the order of the kinds.
std::vector<std::string> ExportKindCaptions();
// The tooltip of the small button beside "Handicap détecteur".
const char* ResetHandicapTooltip();
std::string DataToExportText(int fileCount, int kind);
inline constexpr const char* kInvalidDeltaMessage =
    "Temps invalide.\nLe format est 'hh:mn:ss' ou 'hh.mm.ss'";
const char* ResetHandicapQuestion();
// The export buttons' checks, in order: the name and the folder (both trimmed first), then the
// FTP choice. False after showing the refusal.
bool CheckExportTarget(IOperatorPrompts& prompts, std::string& genericName, std::string& exportPath,
                       bool ftpWithoutServer);
