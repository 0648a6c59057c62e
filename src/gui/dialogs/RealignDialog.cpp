/*
 * Builds the realign window: the bib, the passage and the detection time in bold labels, with the
 * passing-time edit prefilled with the model's proposal. OK hands the typed text to
 * CRealignModel::Accept. A refusal shows the invalid-time message through the operator prompts,
 * puts focus back on the edit and keeps the window open.
 */
#include "gui/dialogs/RealignDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/OperatorPrompts.h"
#include "gui/dialogs/DialogRunner.h"

namespace {

// Gives the label its name through Named, then makes its own font bold.
QLabel* BoldLabel(const QString& text, const QString& name) {
  auto* label = Named(new QLabel(text), name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

CRealignDialog::CRealignDialog(QWidget* parent, CRealignModel& model, IOperatorPrompts& prompts)
    : QDialog(parent), m_model(model), m_prompts(prompts) {
  setObjectName(QStringLiteral("RealignDialog"));
  setWindowTitle(QStringLiteral("Recalage de handicap"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Dossard :"), BoldLabel(Q(model.Bib()), QStringLiteral("Bib")));
  form->addRow(QStringLiteral("Passage n° :"),
               BoldLabel(QString::number(model.Passage()), QStringLiteral("Passage")));
  form->addRow(QStringLiteral("Heure de détection :"),
               BoldLabel(Q(model.DetectionTimeText()), QStringLiteral("Detection time")));
  m_edit = Named(new QLineEdit(Q(model.ProposedPassingTime())), QStringLiteral("Passing time"));
  // Selected, so typing replaces the proposal outright.
  m_edit->selectAll();
  form->addRow(QStringLiteral("Temps de &passage :"), m_edit);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The standard buttons get names too, so they can be found as "OK" and "Cancel".
  Named(buttons->button(QDialogButtonBox::Ok), QStringLiteral("OK"));
  Named(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CRealignDialog::accept() {
  // Only a text the model accepts lets the dialog close.
  if (!m_model.Accept(S(m_edit->text()))) {
    m_prompts.ShowMessage(CRealignModel::kInvalidPassingTime, EPromptIcon::kExclamation);
    m_edit->setFocus();
    return;  // stays open
  }
  QDialog::accept();
}
