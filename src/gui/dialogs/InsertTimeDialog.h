#pragma once

#include <QDialog>
#include <memory>

#include "detections/InsertTimeDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The manual insertion dialog ("Manual bib number input"): a thin view over its model. OK runs
// the model's checks and closes only when they pass; the window records the passing.
class CInsertTimeDialog : public QDialog {
  Q_OBJECT

 public:
  CInsertTimeDialog(std::unique_ptr<CInsertTimeDialogModel> model, QWidget* parent = nullptr);

  CInsertTimeDialogModel& Model() { return *m_model; }
  QLabel* CaptionLabel() const { return m_caption; }
  QLineEdit* TimeEdit() const { return m_time; }
  QLineEdit* BibEdit() const { return m_bib; }
  QComboBox* DetectorList() const { return m_detector; }
  QComboBox* CorrectionList() const { return m_correction; }
  QLabel* CorrectionIcon() const { return m_correctionIcon; }
  QLabel* CorrectionLabel() const { return m_correctionLabel; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

  void accept() override;

 private:
  void ShowCorrection();

  std::unique_ptr<CInsertTimeDialogModel> m_model;
  QLabel* m_caption = nullptr;
  QLineEdit* m_time = nullptr;
  QLineEdit* m_bib = nullptr;
  QComboBox* m_detector = nullptr;
  QComboBox* m_correction = nullptr;
  QLabel* m_correctionIcon = nullptr;
  QLabel* m_correctionLabel = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
