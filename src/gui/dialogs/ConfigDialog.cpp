/*
 * Lays out the configuration dialog as two columns above a row of buttons. ShowModel copies the
 * model's fields into the controls and TakeFields copies them back. Some edits are also passed to
 * the model as they happen, so it can react at once. OK closes the dialog only when the model's
 * checks pass; otherwise it focuses the failing field. A single-shot timer, with the model
 * deciding the state, keeps the dialog on top at first and then lowers it.
 */
#include "gui/dialogs/ConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ConfigAdvancedDialogModel.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "core/RaceDays.h"
#include "gui/DesktopFolder.h"
#include "gui/FileChooser.h"
#include "gui/StateImages.h"
#include "gui/Tooltip.h"
#include "gui/dialogs/ConfigAdvancedDialog.h"
#include "gui/dialogs/DialogRunner.h"

namespace {

// The object name and the accessible name are the same, so tests and screen readers find the edit
// by one name.
QLineEdit* MakeEdit(const QString& name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setAccessibleName(name);
  return edit;
}

// The caption's & mnemonic moves focus to control.
QLabel* Buddy(const QString& caption, QWidget* control) {
  auto* label = new QLabel(caption);
  label->setBuddy(control);
  return label;
}

QCheckBox* MakeCheck(const QString& caption, const QString& name) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  box->setAccessibleName(name);
  return box;
}

// Return in the dialog means OK: no other button takes it.
QPushButton* MakeButton(const QString& caption, const QString& name) {
  auto* button = new QPushButton(caption);
  button->setAutoDefault(false);
  button->setObjectName(name);
  button->setAccessibleName(name);
  return button;
}

// Word wrap keeps the long explanations within the column's width.
QLabel* Explanation(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CConfigDialog::CConfigDialog(std::unique_ptr<CConfigDialogModel> model, IOperatorPrompts& prompts,
                             QWidget* parent)
    : QDialog(parent), m_model(std::move(model)), m_prompts(prompts) {
  setWindowTitle(QStringLiteral("Lumetra Configuration"));
  setObjectName(QStringLiteral("Lumetra Configuration"));
  setWindowIcon(ProgramIcon());

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  // The left column stacks the box and direct-connection groups above a stretch; the detections
  // block fills the right column, and both columns get equal stretch.
  left->addWidget(MakeBoxGroup());
  left->addWidget(MakeDirectGroup());
  left->addStretch();
  columns->addLayout(left, 1);
  columns->addWidget(MakeDetectionsGroup(), 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(MakeButtons());

  // The controls must exist before this call, because ShowModel writes into every one of them.
  ShowModel();

  // On top of every window for a while, so that it is not lost behind another program at start.
  m_topmostTimer.setSingleShot(true);
  m_topmostTimer.setInterval(kConfigTopmostMs);
  // When the timer expires, the model records it first, so ApplyTopmost then reads the new
  // IsTopmost.
  connect(&m_topmostTimer, &QTimer::timeout, this, [this] {
    m_model->TopmostTimerExpired();
    ApplyTopmost();
  });
  // The flag is set before the dialog is ever shown, so this first setting needs none of
  // ApplyTopmost's hide-and-show handling.
  setWindowFlag(Qt::WindowStaysOnTopHint, m_model->IsTopmost());
  if (m_model->TopmostTimerRunning()) m_topmostTimer.start();
}

QWidget* CConfigDialog::MakeBoxGroup() {
  auto* group = new QGroupBox(QStringLiteral("TS Connector application:"));
  auto* form = new QGridLayout(group);
  m_boxHost = MakeEdit(QStringLiteral("Box host or serial port"));
  m_boxPort = MakeEdit(QStringLiteral("Box TCP/IP port"));
  form->addWidget(Buddy(QStringLiteral("&Hostname\nor TCP/IP address:"), m_boxHost), 0, 0);
  form->addWidget(m_boxHost, 0, 1);
  form->addWidget(Buddy(QStringLiteral("TCP/IP &port:"), m_boxPort), 1, 0);
  form->addWidget(m_boxPort, 1, 1);
  // Both edits share one handler that copies both texts before BoxFieldsChanged. textEdited fires
  // only on the user's typing, not on ShowModel's setText, so filling the controls does not loop
  // back into the model.
  for (QLineEdit* edit : {m_boxHost, m_boxPort}) {
    connect(edit, &QLineEdit::textEdited, this, [this] {
      m_model->boxHostText = m_boxHost->text().toStdString();
      m_model->boxPortText = m_boxPort->text().toStdString();
      m_model->BoxFieldsChanged();
    });
  }
  return group;
}

QWidget* CConfigDialog::MakeDirectGroup() {
  auto* group = new QGroupBox(QStringLiteral("Korvan-Pro direct connection and export"));
  auto* grid = new QGridLayout(group);
  m_directHost = MakeEdit(QStringLiteral("Korvan-Pro host or IP address"));
  m_directPort = MakeEdit(QStringLiteral("Korvan-Pro port"));
  m_reconnectSeconds = MakeEdit(QStringLiteral("Seconds between reconnection attempts"));
  // The seconds field is capped at about eight average characters.
  m_reconnectSeconds->setMaximumWidth(m_reconnectSeconds->fontMetrics().averageCharWidth() * 8);
  grid->addWidget(Buddy(QStringLiteral("H&ost or IP address:"), m_directHost), 0, 0);
  grid->addWidget(m_directHost, 0, 1, 1, 2);
  grid->addWidget(Buddy(QStringLiteral("Po&rt:"), m_directPort), 1, 0);
  grid->addWidget(m_directPort, 1, 1, 1, 2);
  auto* reconnectRow = new QHBoxLayout;
  reconnectRow->addWidget(Buddy(QStringLiteral("Try to reco&nnect every"), m_reconnectSeconds));
  reconnectRow->addWidget(m_reconnectSeconds);
  reconnectRow->addWidget(new QLabel(QStringLiteral("seconds")));
  reconnectRow->addStretch();
  grid->addLayout(reconnectRow, 2, 0, 1, 3);
  m_exportFile = MakeEdit(QStringLiteral("Export file"));
  m_exportChooser = MakeButton(QStringLiteral("..."), QStringLiteral("Choose the export file"));
  // The chooser button is as wide as "...." plus 16 pixels.
  m_exportChooser->setMaximumWidth(m_exportChooser->fontMetrics().horizontalAdvance("....") + 16);
  grid->addWidget(Buddy(QStringLiteral("&Export file: "), m_exportFile), 3, 0);
  auto* exportRow = new QHBoxLayout;
  exportRow->addWidget(m_exportFile, 1);
  exportRow->addWidget(m_exportChooser);
  grid->addLayout(exportRow, 3, 1, 1, 2);
  // The export path gets at least about 36 average characters of width.
  m_exportFile->setMinimumWidth(m_exportFile->fontMetrics().averageCharWidth() * 36);

  connect(m_exportChooser, &QPushButton::clicked, this, &CConfigDialog::ChooseExportFile);
  for (QLineEdit* edit : {m_directHost, m_directPort, m_reconnectSeconds}) {
    // Only the notice is sent; these three texts reach the model later, in TakeFields.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_model->DirectFieldsChanged(); });
  }
  return group;
}

QWidget* CConfigDialog::MakeDetectionsGroup() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* limit = new QGroupBox(QStringLiteral("Limit (or not) detections to process:"));
  auto* limitLayout = new QVBoxLayout(limit);
  m_type2Only = MakeCheck(QStringLiteral("&Type 2 detections only"),
                          QStringLiteral("Type 2 detections only"));
  limitLayout->addWidget(m_type2Only);
  limitLayout->addWidget(Explanation(QStringLiteral(
      "Type 1 detections correspond to the first time runner chips are \"seen\" by the system. "
      "This may occurs at a certain distance of the detection line.")));
  limitLayout->addWidget(Explanation(QStringLiteral(
      "Type 2 detections correspond to \"best\" runner chip detections. This guarantees the "
      "detection to be as close as possible to the detection line.")));
  layout->addWidget(limit);

  m_boxReconnect = new QComboBox;
  m_boxReconnect->setObjectName(QStringLiteral("If connexion to the box is lost"));
  m_boxReconnect->setAccessibleName(QStringLiteral("If connexion to the box is lost"));
  // Items are added in table order, so the combo's index is the model's reconnectChoice.
  for (const CReconnectChoice& choice : kBoxReconnectChoices) {
    m_boxReconnect->addItem(QString::fromUtf8(choice.text));
  }
  // The tooltip goes through SetOperatorTooltip, so it wraps at 400 pixels and stays up for 15 s.
  SetOperatorTooltip(
      m_boxReconnect,
      QString::fromUtf8(Tr("In cas of a loss of connection to a box, you may configure Pellion to "
                           "try to reconnect to the box automatically ASAP.",
                           "En cas de perte de connexion avec un boîtier, vous pouvez configurer "
                           "Pellion afin qu'il tente de lui même de se reconnecter au boîtier au "
                           "plus vite.")));
  layout->addWidget(Buddy(QStringLiteral("If &connexion to the box is lost:"), m_boxReconnect));
  layout->addWidget(m_boxReconnect);

  m_longRaces = new QComboBox;
  m_longRaces->setObjectName(QStringLiteral("Long (very very long) races"));
  m_longRaces->setAccessibleName(QStringLiteral("Long (very very long) races"));
  // Here too, the item index is the model's daysToAdd value.
  for (const char* choice : kDaysToAddChoices) m_longRaces->addItem(QString::fromUtf8(choice));
  layout->addWidget(Buddy(QStringLiteral("&Long (very very long) races"), m_longRaces));
  layout->addWidget(m_longRaces);

  m_ignoreUnknown =
      MakeCheck(QStringLiteral("&Ignore chip ids which are not present in the chip table"),
                QStringLiteral("Ignore chip ids which are not present in the chip table"));
  m_beepDetections =
      MakeCheck(QStringLiteral("&Beep each detection"), QStringLiteral("Beep each detection"));
  m_beepWhenQuit =
      MakeCheck(QStringLiteral("Play a &sound on exit"), QStringLiteral("Play a sound on exit"));
  layout->addWidget(m_ignoreUnknown);
  layout->addWidget(m_beepDetections);
  layout->addWidget(m_beepWhenQuit);
  layout->addStretch();
  return block;
}

QWidget* CConfigDialog::MakeButtons() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  m_advanced =
      MakeButton(QStringLiteral("&Advanced\nSettings..."), QStringLiteral("Advanced Settings..."));
  m_logFolder =
      MakeButton(QStringLiteral("&View log\nfolder..."), QStringLiteral("View log folder..."));
  m_reload = MakeButton(QStringLiteral("Reloa&d chip table"), QStringLiteral("Reload chip table"));
  m_ok = MakeButton(QStringLiteral("OK"), QStringLiteral("OK"));
  m_cancel = MakeButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
  m_ok->setAutoDefault(true);
  m_ok->setDefault(true);
  // The three tool buttons side by side at the height of the two-line ones.
  const int height = m_advanced->sizeHint().height();
  // Each tool button gets at least the height of the two-line Advanced button.
  for (QPushButton* button : {m_advanced, m_logFolder, m_reload}) {
    button->setMinimumHeight(height);
    layout->addWidget(button);
  }
  layout->addStretch();
  layout->addWidget(m_ok);
  layout->addWidget(m_cancel);
  connect(m_advanced, &QPushButton::clicked, this, &CConfigDialog::OpenAdvanced);
  // This opens the log folder and needs nothing from the dialog or its model.
  connect(m_logFolder, &QPushButton::clicked, this,
          [] { OpenFolderInFileManager(Q(LogFolder())); });
  // The reload runs on the click itself, before OK or Cancel is pressed.
  connect(m_reload, &QPushButton::clicked, this, [this] { m_model->ReloadChipTable(); });
  connect(m_ok, &QPushButton::clicked, this, &CConfigDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CConfigDialog::reject);
  return row;
}

void CConfigDialog::ShowModel() {
  const CConfigDialogModel& m = *m_model;
  m_boxHost->setText(Q(m.boxHostText));
  m_boxPort->setText(Q(m.boxPortText));
  // Whether the box fields are enabled is the model's decision, shown again on every ShowModel.
  m_boxHost->setEnabled(m.BoxFieldsEnabled());
  m_boxPort->setEnabled(m.BoxFieldsEnabled());
  m_exportFile->setText(Q(m.exportFile));
  m_directHost->setText(Q(m.directHost));
  m_directPort->setText(Q(m.directPortText));
  m_reconnectSeconds->setText(Q(m.reconnectSecondsText));
  m_type2Only->setChecked(m.type2Only);
  m_boxReconnect->setCurrentIndex(m.reconnectChoice);
  m_longRaces->setCurrentIndex(m.daysToAdd);
  m_ignoreUnknown->setChecked(m.ignoreUnknownTags);
  m_beepDetections->setChecked(m.beepDetections);
  m_beepWhenQuit->setChecked(m.beepWhenQuit);
}

// This is the reverse of ShowModel. A combo box with nothing selected gives index -1.
void CConfigDialog::TakeFields() {
  CConfigDialogModel& m = *m_model;
  m.boxHostText = m_boxHost->text().toStdString();
  m.boxPortText = m_boxPort->text().toStdString();
  m.exportFile = m_exportFile->text().toStdString();
  m.directHost = m_directHost->text().toStdString();
  m.directPortText = m_directPort->text().toStdString();
  m.reconnectSecondsText = m_reconnectSeconds->text().toStdString();
  m.type2Only = m_type2Only->isChecked();
  m.reconnectChoice = m_boxReconnect->currentIndex();
  m.daysToAdd = m_longRaces->currentIndex();
  m.ignoreUnknownTags = m_ignoreUnknown->isChecked();
  m.beepDetections = m_beepDetections->isChecked();
  m.beepWhenQuit = m_beepWhenQuit->isChecked();
}

// The fields are taken before Ok, so the checks see what is on screen. The numeric fields are also
// fully selected, so typing replaces the rejected text; the box host field only gets focus.
void CConfigDialog::accept() {
  TakeFields();
  if (m_model->Ok()) {
    QDialog::accept();
    return;
  }
  switch (m_model->FailedField()) {
    case CConfigDialogModel::EField::kDirectPort:
      m_directPort->setFocus();
      m_directPort->selectAll();
      break;
    case CConfigDialogModel::EField::kReconnectSeconds:
      m_reconnectSeconds->setFocus();
      m_reconnectSeconds->selectAll();
      break;
    case CConfigDialogModel::EField::kBoxHost:
      m_boxHost->setFocus();
      break;
    case CConfigDialogModel::EField::kBoxPort:
      m_boxPort->setFocus();
      m_boxPort->selectAll();
      break;
    case CConfigDialogModel::EField::kNone:
      break;
  }
}

// The current text is copied first, so the chooser's proposal reflects what the operator typed.
// The chosen path then goes through the model, and the edit shows whatever exportFile the model
// keeps.
void CConfigDialog::ChooseExportFile() {
  m_model->exportFile = m_exportFile->text().toStdString();
  const QString chosen = FileChooser::SaveFile(this, Q(CConfigDialogModel::ExportChooserTitle()),
                                               QString::fromUtf8(kExportFileFilter),
                                               Q(m_model->ExportChooserProposal()));
  m_model->ExportFileChosen(chosen.toStdString());
  m_exportFile->setText(Q(m_model->exportFile));
}

void CConfigDialog::OpenAdvanced() {
  // The model learns that the advanced dialog opened, and the timer is stopped, so its timeout
  // cannot change this window's flags while the advanced dialog runs.
  m_model->AdvancedOpened();
  m_topmostTimer.stop();
  auto advanced = std::make_unique<CConfigAdvancedDialogModel>(m_prompts);
  // Open fills the advanced model before that dialog's constructor reads it in ShowModel.
  advanced->Open();
  RunDialog(new CConfigAdvancedDialog(std::move(advanced), this));
}

// This does nothing when the flag already matches the model. For example, after the timer expires
// with the flag still set, the flag is cleared; a visible dialog is then shown again at its old
// position.
void CConfigDialog::ApplyTopmost() {
  const bool topmost = m_model->IsTopmost();
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
  // Changing a shown window's flags hides it: show it again where it was.
  const bool shown = isVisible();
  const QPoint at = pos();
  setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  // A hidden dialog only needs the flag; it takes effect when the dialog is next shown.
  if (!shown) return;
  move(at);
  show();
}
