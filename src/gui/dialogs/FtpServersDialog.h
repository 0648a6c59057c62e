#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "ftp/FtpServersDialogModel.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The FTP server list: tick the servers an export sends to; ">>" widens it to edit the list.
// A view over CFtpServersDialogModel: every action goes to the model, then the view is drawn
// again from it.
class CFtpServersDialog : public QDialog {
 public:
  CFtpServersDialog(QWidget* parent, IOperatorPrompts& prompts,
                    const std::vector<std::string>& tickedLabels);

  // After OK: the ticked labels in list order.
  const std::vector<std::string>& TickedLabels() const { return m_ticked; }
  CFtpServersDialogModel& Model() { return m_model; }
  QListWidget* List() const { return m_list; }
  QPushButton* Button(EFtpServersControl control) const;
  QLineEdit* Edit(EFtpServerField field) const;

 protected:
  void accept() override;
  // Escape: Cancel, or while editing "Annuler l'édition" (Cancel is disabled then).
  void reject() override;

 private:
  void Redraw();
  void Act(void (CFtpServersDialogModel::*action)());

  CFtpServersDialogModel m_model;
  std::vector<std::string> m_ticked;
  QListWidget* m_list = nullptr;
  QWidget* m_widePart = nullptr;
  std::map<EFtpServersControl, QPushButton*> m_buttons;
  std::map<EFtpServerField, QLineEdit*> m_edits;
  bool m_redrawing = false;
};
