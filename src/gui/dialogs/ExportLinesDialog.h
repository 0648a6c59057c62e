#pragma once

#include <QDialog>

#include "export/ExportLinesDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// "Export des lignes de détection": one row per detector, one file per detector and passage.
// A view over CExportLinesDialogModel; "Exporter maintenant" runs the export off the main
// thread with a progress window.
class CExportLinesDialog : public QDialog {
 public:
  CExportLinesDialog(QWidget* parent, IOperatorPrompts& prompts);

  CExportLinesDialogModel& Model() { return m_model; }
  QTreeWidget* List() const { return m_list; }
  QLineEdit* DeltaEdit() const { return m_delta; }
  QLineEdit* FolderEdit() const { return m_folder; }
  QLineEdit* NameEdit() const { return m_name; }
  QCheckBox* FtpBox() const { return m_ftp; }
  QCheckBox* ZipBox() const { return m_zip; }
  QLabel* FtpLabel() const { return m_ftpLabel; }
  QLabel* HandicapLabel() const { return m_handicap; }
  QLabel* DataLabel() const { return m_data; }
  QButtonGroup* Kinds() const { return m_kinds; }
  QPushButton* Button(const QString& name) const;
  // "Filtrer" or "Exporter maintenant" runs; its end redraws the dialog.
  bool Busy() const { return m_busy; }

 protected:
  void reject() override;  // "Fermer", Escape, closing: stores the settings

 private:
  void ToModel();
  void Filter();
  void RedrawRows();
  void RedrawState();
  void RedrawFtp();
  void Realign();
  void ResetHandicap();
  void ChooseFolder();
  void ChooseServers();
  void ExportNow();

  IOperatorPrompts& m_prompts;
  CExportLinesDialogModel m_model;
  QLineEdit* m_delta = nullptr;
  QTreeWidget* m_list = nullptr;
  QLabel* m_handicap = nullptr;
  QPushButton* m_reset = nullptr;
  QPushButton* m_realign = nullptr;
  QButtonGroup* m_kinds = nullptr;
  QLabel* m_data = nullptr;
  QLineEdit* m_folder = nullptr;
  QLineEdit* m_name = nullptr;
  QCheckBox* m_zip = nullptr;
  QCheckBox* m_ftp = nullptr;
  QLabel* m_ftpLabel = nullptr;
  QCheckBox* m_background = nullptr;
  QSpinBox* m_period = nullptr;
  QPushButton* m_export = nullptr;
  bool m_redrawing = false;
  bool m_busy = false;  // a computation or an export reads this dialog
};
