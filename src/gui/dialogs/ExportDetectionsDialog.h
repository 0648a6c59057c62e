#pragma once

#include <QDialog>

#include "export/ExportDetectionsDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Export des détections": every detector together, one row per passage rank, one file per
// selected row. A view over CExportDetectionsDialogModel; "Exporter" runs off the main thread.
class CExportDetectionsDialog : public QDialog {
 public:
  CExportDetectionsDialog(QWidget* parent, IOperatorPrompts& prompts);

  CExportDetectionsDialogModel& Model() { return m_model; }
  QTreeWidget* List() const { return m_list; }
  QLineEdit* DeltaEdit() const { return m_delta; }
  QLineEdit* FolderEdit() const { return m_folder; }
  QLineEdit* NameEdit() const { return m_name; }
  QCheckBox* FtpBox() const { return m_ftp; }
  QCheckBox* ZipBox() const { return m_zip; }
  QLabel* ListLabel() const { return m_listLabel; }
  QLabel* HandicapLabel() const { return m_handicap; }
  QLabel* DataLabel() const { return m_data; }
  QButtonGroup* Kinds() const { return m_kinds; }
  QPushButton* Button(const QString& name) const;
  // "Filtrer" or "Exporter" runs; its end redraws the dialog.
  bool Busy() const { return m_busy; }

 protected:
  void reject() override;  // "Fermer", Escape, closing: stores the settings

 private:
  void ToModel();
  void Filter();
  void RedrawRows();
  void RedrawState();
  void Realign();
  void ResetHandicap();
  void ChooseFolder();
  void EditServer();
  void Export();

  IOperatorPrompts& m_prompts;
  CExportDetectionsDialogModel m_model;
  QLineEdit* m_delta = nullptr;
  QLabel* m_listLabel = nullptr;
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
  QPushButton* m_export = nullptr;
  bool m_redrawing = false;
  bool m_busy = false;  // a computation or an export reads this dialog
};
