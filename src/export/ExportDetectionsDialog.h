#pragma once

#include <string>
#include <vector>

#include "export/ExportDelivery.h"
#include "export/Handicap.h"
#include "export/RunnerStats.h"
#include "export/WorkResult.h"

class IOperatorPrompts;

// The detections export dialog without its widgets: every detector together, one row per
// passage rank, one handicap, the default FTP server of "FtpSettings".
class CExportDetectionsDialogModel {
 public:
  explicit CExportDetectionsDialogModel(IOperatorPrompts& prompts);

  void Open();

  std::string delta;
  std::string handicapText;  // stored by "Fermer"
  std::string exportPath;
  std::string genericName;
  bool ftp = false;
  bool zip = false;
  int kind = 0;

  static std::vector<std::string> ColumnTitles();
  const std::vector<CStatEntry>& Rows() const { return m_rows; }
  // n, "%d runner%s", best time in the kind's form, best bib.
  std::vector<std::string> RowTexts(std::size_t row) const;
  // The label above the list.
  std::string ListLabel() const { return m_listLabel; }

  // "Filtrer": false (with the message) when "Delta" does not read.
  bool Filter();
  // The same in steps, for the computation off the dialog's thread: the delta (false, with
  // the message, when it does not read); the passages, reading only the snapshot; then the
  // passages here, with any memory message.
  struct CPassages {
    CWorkRefs kept;
    std::vector<CStatEntry> rows;
    std::string listLabel;
    bool memoryFailed = false;
  };
  bool ReadDelta(CChrono& minDelta);
  CPassages ComputePassages(const CChrono& minDelta) const;
  void ApplyPassages(CPassages&& passages);

  void SetSelection(std::vector<std::size_t> rows);
  const std::vector<std::size_t>& Selection() const { return m_selection; }
  bool RealignEnabled() const { return m_selection.size() == 1; }
  bool KindsEnabled() const { return !m_rows.empty(); }
  bool ExportEnabled() const { return !m_selection.empty(); }
  std::string DataToExportText() const;
  std::string HandicapLabel() const { return m_handicap.Format(); }
  void SetKind(int newKind);

  bool BeginRealign(CRealignModel& realign) const;
  void ApplyRealign(const CRealignModel& realign);
  bool ResetHandicap();

  // The FTP check box's tooltip; ticking it with no site opens the server dialog at once.
  std::string FtpTooltip() const;
  // The tooltip of the "..." button beside the FTP check box.
  static const char* FtpButtonTooltip();
  bool FtpTickOpensServerDialog() const;

  // "Exporter": the checks, then one file per selected row. False when nothing was exported.
  bool Export();
  // The same in two steps, for an export off the dialog's thread: the checks (with their
  // messages), then the files, the archive, the uploads and the summary, told to prompts.
  // WriteExport only reads this dialog: nothing may change it meanwhile.
  bool PrepareExport();
  void WriteExport(IOperatorPrompts& prompts) const;
  void Close();

 private:
  IOperatorPrompts& m_prompts;
  CWorkList m_snapshot;
  CWorkRefs m_kept;  // of the last "Filtrer"
  std::vector<CStatEntry> m_rows;
  std::vector<std::size_t> m_selection;
  CChrono m_handicap;
  std::string m_listLabel;
};

// Queues one upload per file to the default server of "FtpSettings"; "" (always queued).
std::string QueueUploadsToDefaultServer(const std::vector<std::string>& files);
