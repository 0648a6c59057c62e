#pragma once

#include <QDialog>

#include "ftp/FtpParametersDialogModel.h"

class QLineEdit;

// "FTP Server definition": the default server of the detections export.
class CFtpParametersDialog : public QDialog {
 public:
  explicit CFtpParametersDialog(QWidget* parent);
  QLineEdit* Edit(int field) const { return m_edits[field]; }  // label, site, user, pw, dir

 protected:
  void accept() override;

 private:
  CFtpParametersDialogModel m_model;
  QLineEdit* m_edits[5] = {};
};
