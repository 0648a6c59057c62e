#pragma once

#include <QDialog>
#include <memory>

#include "app/ConfigAdvancedDialogModel.h"

class QPushButton;
class QSpinBox;

// The advanced configuration dialog ("Configuration avancée"): three delays in spin boxes with
// their ranges, and "Restore factory settings". OK stores the process-wide values.
class CConfigAdvancedDialog : public QDialog {
  Q_OBJECT

 public:
  CConfigAdvancedDialog(std::unique_ptr<CConfigAdvancedDialogModel> model,
                        QWidget* parent = nullptr);

  CConfigAdvancedDialogModel& Model() { return *m_model; }
  QSpinBox* InputDeltaBox() const { return m_input; }
  QSpinBox* OutputDeltaBox() const { return m_output; }
  QSpinBox* ReadDeltaBox() const { return m_read; }
  QPushButton* FactoryButton() const { return m_factory; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

  void accept() override;

 private:
  void ShowModel();

  std::unique_ptr<CConfigAdvancedDialogModel> m_model;
  QSpinBox* m_input = nullptr;
  QSpinBox* m_output = nullptr;
  QSpinBox* m_read = nullptr;
  QPushButton* m_factory = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
