/*
 * Shows the FTP server list as a view over CFtpServersDialogModel, which holds the rows, their
 * ticks, the selection, edit mode, enabled controls, compact or wide form and focus requests.
 * Button clicks call a model method, mostly through Act, and Redraw then rebuilds every control
 * from the model; m_redrawing keeps the signals that rebuild raises from going back into the
 * model. OK stores the ticked labels in m_ticked, and Escape or Annuler while editing cancels the
 * edit instead of closing.
 */
#include "gui/dialogs/FtpServersDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialogs/DialogRunner.h"

CFtpServersDialog::CFtpServersDialog(QWidget* parent, IOperatorPrompts& prompts,
                                     const std::vector<std::string>& tickedLabels)
    : QDialog(parent), m_model(prompts) {
  setObjectName(QStringLiteral("FtpServersDialog"));
  setWindowTitle(QStringLiteral("Serveurs FTP"));
  auto* layout = new QHBoxLayout(this);
  // With a fixed-size constraint the dialog always takes its layout's size hint, so hiding the
  // wide part shrinks the window.
  layout->setSizeConstraint(QLayout::SetFixedSize);  // the form change resizes the dialog

  // The compact part: the list, ">>", OK, Cancel.
  auto* compact = new QVBoxLayout;
  m_list = Named(new QListWidget, QStringLiteral("Servers"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setFixedSize(220, 240);
  compact->addWidget(m_list);
  auto* compactButtons = new QHBoxLayout;
  // Each button goes into m_buttons under its control, so Redraw can enable it from the model;
  // auto-default is off, leaving Redraw to choose the one default button.
  auto addButton = [this](QBoxLayout* where, EFtpServersControl control, const QString& caption,
                          const QString& name) {
    auto* button = Named(new QPushButton(caption), name);
    button->setAutoDefault(false);
    m_buttons[control] = button;
    where->addWidget(button);
    return button;
  };
  addButton(compactButtons, EFtpServersControl::kToggleForm, QStringLiteral(">>"),
            QStringLiteral("Wide form"));
  compactButtons->addStretch(1);
  addButton(compactButtons, EFtpServersControl::kOk, QStringLiteral("OK"), QStringLiteral("OK"));
  addButton(compactButtons, EFtpServersControl::kCancel, QStringLiteral("Annuler"),
            QStringLiteral("Cancel"));
  compact->addLayout(compactButtons);
  layout->addLayout(compact);

  // The wide part: the list's edit buttons and the server information group.
  m_widePart = new QWidget;
  auto* wide = new QVBoxLayout(m_widePart);
  wide->setContentsMargins(0, 0, 0, 0);
  auto* listButtons = new QHBoxLayout;
  addButton(listButtons, EFtpServersControl::kAdd, QStringLiteral("&Ajouter"),
            QStringLiteral("Ajouter"));
  addButton(listButtons, EFtpServersControl::kRemove, QStringLiteral("&Supprimer"),
            QStringLiteral("Supprimer"));
  addButton(listButtons, EFtpServersControl::kModify, QStringLiteral("&Modifier"),
            QStringLiteral("Modifier"));
  wide->addLayout(listButtons);
  auto* group = Named(new QGroupBox(QStringLiteral(" Information serveur ")),
                      QStringLiteral("Information serveur"));
  auto* form = new QFormLayout(group);
  const std::pair<EFtpServerField, QString> fields[] = {
      {EFtpServerField::kLabel, QStringLiteral("Label")},
      {EFtpServerField::kSite, QStringLiteral("Serveur")},
      {EFtpServerField::kUser, QStringLiteral("Utilisateur")},
      {EFtpServerField::kPassword, QStringLiteral("Mot de passe")},
      {EFtpServerField::kDirectory, QStringLiteral("Répertoire")}};
  for (const auto& [field, caption] : fields) {
    auto* edit = Named(new QLineEdit, caption);
    edit->setMinimumWidth(200);
    // Redraw's setText also fires textChanged; the guard keeps those refills from counting as
    // edits.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
      if (!m_redrawing) m_model.SetEdit(field, S(text));
    });
    m_edits[field] = edit;
    form->addRow(caption + QStringLiteral(" :"), edit);
  }
  auto* editButtons = new QHBoxLayout;
  addButton(editButtons, EFtpServersControl::kValidateEdit, QStringLiteral("&Valider l'édition"),
            QStringLiteral("Valider l'édition"));
  addButton(editButtons, EFtpServersControl::kCancelEdit, QStringLiteral("A&nnuler l'édition"),
            QStringLiteral("Annuler l'édition"));
  form->addRow(editButtons);
  wide->addWidget(group);
  wide->addStretch(1);
  layout->addWidget(m_widePart);

  connect(m_buttons[EFtpServersControl::kToggleForm], &QPushButton::clicked, this,
          [this] { Act(&CFtpServersDialogModel::ToggleForm); });
  connect(m_buttons[EFtpServersControl::kAdd], &QPushButton::clicked, this,
          [this] { Act(&CFtpServersDialogModel::Add); });
  connect(m_buttons[EFtpServersControl::kModify], &QPushButton::clicked, this,
          [this] { Act(&CFtpServersDialogModel::Modify); });
  connect(m_buttons[EFtpServersControl::kRemove], &QPushButton::clicked, this,
          [this] { Act(&CFtpServersDialogModel::Remove); });
  connect(m_buttons[EFtpServersControl::kCancelEdit], &QPushButton::clicked, this,
          [this] { Act(&CFtpServersDialogModel::CancelEdit); });
  connect(m_buttons[EFtpServersControl::kValidateEdit], &QPushButton::clicked, this, [this] {
    m_model.ValidateEdit();
    Redraw();
  });
  connect(m_buttons[EFtpServersControl::kOk], &QPushButton::clicked, this, &QDialog::accept);
  connect(m_buttons[EFtpServersControl::kCancel], &QPushButton::clicked, this, &QDialog::reject);
  // clear() and setCurrentRow() in Redraw change the current row too; only the operator's changes
  // reach the model.
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_redrawing) return;
    m_model.SelectRow(row);
    Redraw();
  });
  // A tick only updates the model and triggers no Redraw, since the list already shows the new
  // state.
  connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (m_redrawing) return;
    m_model.SetTicked(static_cast<std::size_t>(m_list->row(item)),
                      item->checkState() == Qt::Checked);
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_model.DoubleClickRow(m_list->row(item));
    Redraw();
  });

  // The model opens only after every widget and connection exists, because Redraw fills all of
  // them.
  m_model.Open(tickedLabels);
  Redraw();
}

QPushButton* CFtpServersDialog::Button(EFtpServersControl control) const {
  auto found = m_buttons.find(control);
  // Null for controls that have no button, such as the list and the edits.
  return found == m_buttons.end() ? nullptr : found->second;
}

QLineEdit* CFtpServersDialog::Edit(EFtpServerField field) const {
  // at() throws std::out_of_range for a field that has no edit.
  return m_edits.at(field);
}

void CFtpServersDialog::Act(void (CFtpServersDialogModel::*action)()) {
  (m_model.*action)();
  Redraw();
}

void CFtpServersDialog::Redraw() {
  m_redrawing = true;
  m_list->clear();
  for (const CFtpServerRow& row : m_model.Rows()) {
    auto* item = new QListWidgetItem(Q(row.server.label), m_list);
    // Checkable and selectable but not editable, so labels change only through the form.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
  }
  m_list->setCurrentRow(m_model.SelectedRow());
  m_list->setEnabled(m_model.IsEnabled(EFtpServersControl::kList));
  for (auto& [field, edit] : m_edits) {
    edit->setText(Q(m_model.Edit(field)));
    edit->setEnabled(m_model.IsEnabled(EFtpServersControl::kEdits));
  }
  for (auto& [control, button] : m_buttons) {
    button->setEnabled(m_model.IsEnabled(control));
  }
  m_buttons[EFtpServersControl::kToggleForm]->setText(m_model.ToggleFormText());
  m_widePart->setVisible(m_model.IsWide());
  // Exactly one button is default: Enter validates the edit while editing and presses OK
  // otherwise.
  const bool editing = m_model.DefaultButton() == EFtpServersDefaultButton::kValidateEdit;
  m_buttons[EFtpServersControl::kValidateEdit]->setDefault(editing);
  m_buttons[EFtpServersControl::kOk]->setDefault(!editing);
  // The focus is set after the fields are refilled, so selectAll covers the new text.
  if (auto focus = m_model.TakeFocusRequest()) {
    QLineEdit* edit = m_edits[focus->field];
    edit->setFocus();
    if (focus->selectAll) edit->selectAll();
  }
  m_redrawing = false;
}

void CFtpServersDialog::accept() {
  std::optional<std::vector<std::string>> ticked = m_model.Ok();
  // The ticked labels are kept only when the model's Ok returns them, and the caller reads them
  // after Accepted.
  if (!ticked) return;  // editing: OK is not available
  m_ticked = std::move(*ticked);
  QDialog::accept();
}

void CFtpServersDialog::reject() {
  // Escape and Annuler land here; while editing they cancel the edit and keep the dialog open.
  if (m_model.InEditMode()) {
    Act(&CFtpServersDialogModel::CancelEdit);
    return;
  }
  QDialog::reject();
}
