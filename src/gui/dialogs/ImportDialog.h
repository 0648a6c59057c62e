#pragma once

#include <QDialog>
#include <functional>

#include "import/ImportDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The box-file import dialog: choose a file, a day and a time span, search (off the main
// thread, with a progress window and its stop button), then import into the recording (16) or
// save to a journal file (17). A view over CImportDialogModel.
class CImportDialog : public QDialog {
 public:
  // warnChips plays the warning sound when chips were not found in the chip table.
  CImportDialog(QWidget* parent, IOperatorPrompts& prompts, std::function<void()> warnChips);

  CImportDialogModel& Model() { return m_model; }
  QDateEdit* DateEdit() const { return m_date; }
  QLineEdit* StartEdit() const { return m_start; }
  QLineEdit* EndEdit() const { return m_end; }
  QLineEdit* FileEdit() const { return m_file; }
  QLineEdit* OutputEdit() const { return m_output; }
  QComboBox* BoxList() const { return m_box; }
  QComboBox* CorrectionList() const { return m_correction; }
  QLabel* CorrectionLabel() const { return m_correctionLabel; }
  QLabel* CountLabel() const { return m_count; }
  QListWidget* InfoList() const { return m_info; }
  QToolButton* StartMarkers() const { return m_startMarkers; }
  QToolButton* EndMarkers() const { return m_endMarkers; }
  QPushButton* Button(const QString& name) const;
  // The search's progress runs; its end redraws the dialog.
  bool Searching() const { return m_searching; }

 protected:
  void reject() override;  // Cancel, Escape, closing: stores the two folders

 private:
  void ToModel();
  void Search();
  void FocusRefused();
  void Redraw();
  void ChooseFile();
  void ChooseOutput();
  void Import();
  void Save();
  void ShowMarkers(bool start);

  IOperatorPrompts& m_prompts;
  std::function<void()> m_warnChips;
  CImportDialogModel m_model;
  QDateEdit* m_date = nullptr;
  QLineEdit* m_start = nullptr;
  QLineEdit* m_end = nullptr;
  QToolButton* m_startMarkers = nullptr;
  QToolButton* m_endMarkers = nullptr;
  QLineEdit* m_file = nullptr;
  QCheckBox* m_anomalies = nullptr;
  QListWidget* m_info = nullptr;
  QLabel* m_count = nullptr;
  QComboBox* m_box = nullptr;
  QComboBox* m_correction = nullptr;
  QLabel* m_correctionLabel = nullptr;
  QLabel* m_correctionIcon = nullptr;
  QLineEdit* m_output = nullptr;
  QPushButton* m_import = nullptr;
  QPushButton* m_save = nullptr;
  bool m_searching = false;
};
