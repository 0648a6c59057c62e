/*
 * Edits the default FTP server through CFtpParametersDialogModel. The five line edits are filled
 * from the model's edits when the dialog is built, and written back into them only on OK, after
 * which the model's Ok runs before the dialog closes. Cancel calls no model method.
 */
#include "gui/dialogs/FtpParametersDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialogs/DialogRunner.h"

CFtpParametersDialog::CFtpParametersDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FtpParametersDialog"));
  setWindowTitle(QStringLiteral("FTP Server definition"));
  m_model.Open();
  const CFtpServer& server = m_model.edits;
  // These three arrays share one order (label, site, user, password, directory), which accept and
  // Edit(field) also follow.
  const std::string* values[5] = {&server.label, &server.site, &server.user, &server.password,
                                  &server.directory};
  const QString captions[5] = {QStringLiteral("&Label"), QStringLiteral("&Server"),
                               QStringLiteral("&User"), QStringLiteral("&Password"),
                               QStringLiteral("&Directory")};
  const QString names[5] = {QStringLiteral("Label"), QStringLiteral("Server"),
                            QStringLiteral("User"), QStringLiteral("Password"),
                            QStringLiteral("Directory")};
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (int i = 0; i < 5; ++i) {
    m_edits[i] = Named(new QLineEdit(Q(*values[i])), names[i]);
    m_edits[i]->setMinimumWidth(260);
    form->addRow(captions[i], m_edits[i]);
  }
  // Index 3 is the password, so its text is hidden as it is typed.
  m_edits[3]->setEchoMode(QLineEdit::Password);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  Named(buttons->button(QDialogButtonBox::Ok), QStringLiteral("OK"));
  Named(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CFtpParametersDialog::accept() {
  CFtpServer& server = m_model.edits;
  std::string* values[5] = {&server.label, &server.site, &server.user, &server.password,
                            &server.directory};
  // Written back in the same order the edits were filled.
  for (int i = 0; i < 5; ++i) *values[i] = S(m_edits[i]->text());
  // The model takes the values before the dialog reports Accepted.
  m_model.Ok();
  QDialog::accept();
}
