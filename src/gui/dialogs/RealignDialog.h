#pragma once

#include <QDialog>

#include "export/Handicap.h"

class IOperatorPrompts;
class QLineEdit;

// "Recalage de handicap": shows a detection (bib, passage, time in bold) and asks for the
// passing time it must show; OK with a time that reads gives the model its new handicap.
class CRealignDialog : public QDialog {
 public:
  CRealignDialog(QWidget* parent, CRealignModel& model, IOperatorPrompts& prompts);
  QLineEdit* PassingTimeEdit() const { return m_edit; }

 protected:
  void accept() override;

 private:
  CRealignModel& m_model;
  IOperatorPrompts& m_prompts;
  QLineEdit* m_edit = nullptr;
};
