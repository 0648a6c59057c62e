/*
 * Builds the detections export window as a view over CExportDetectionsDialogModel. Controls take
 * their first values from the model, ToModel copies the edits back before each action, and each
 * model change is followed by RedrawRows or RedrawState. Filtering and exporting go through
 * RunWithProgress: a worker lambda reads a const pointer to the model, and a completion lambda on
 * the dialog applies the outcome and clears m_busy, which until then blocks a second run and
 * closing. Realignment and FTP server editing open nested dialogs through DialogRunner::Run, and
 * closing stores the settings through the model's Close.
 */
#include "gui/dialogs/ExportDetectionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/DeferredPrompts.h"
#include "export/ExportLinesDialog.h"
#include "gui/FileChooser.h"
#include "gui/Tooltip.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/ExportWidgets.h"
#include "gui/dialogs/FtpParametersDialog.h"
#include "gui/dialogs/RealignDialog.h"
#include "gui/dialogs/TaskRunner.h"

CExportDetectionsDialog::CExportDetectionsDialog(QWidget* parent, IOperatorPrompts& prompts)
    : QDialog(parent), m_prompts(prompts), m_model(prompts) {
  setObjectName(QStringLiteral("ExportDetectionsDialog"));
  setWindowTitle(QStringLiteral("Export des détections"));
  // Open runs before any widget is built, because every widget below takes its first value from a
  // model field.
  m_model.Open();
  auto* layout = new QVBoxLayout(this);

  auto* filterRow = new QHBoxLayout;
  m_delta = Named(new QLineEdit(Q(m_model.delta)), QStringLiteral("Delta"));
  m_delta->setMaximumWidth(110);
  filterRow->addWidget(
      BuddyLabel(QStringLiteral("Temps &minimum entre deux détections :"), m_delta));
  filterRow->addWidget(m_delta);
  filterRow->addWidget(MakeButton(this, QStringLiteral("&Filtrer"), QStringLiteral("Filtrer"),
                                  [this] { Filter(); }));
  filterRow->addStretch(1);
  layout->addLayout(filterRow);

  m_listLabel = BoldLabel(Q(m_model.ListLabel()), QStringLiteral("List label"));
  layout->addWidget(m_listLabel);
  m_list = MakeRowList(QStringLiteral("Passages"), m_model.ColumnTitles());
  // RedrawRows clears and reselects items, which fires this signal once per change; the
  // m_redrawing guard keeps those partial selections out of the model.
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (m_redrawing) return;
    m_model.SetSelection(SelectedRows(m_list));
    RedrawState();
  });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Realign(); });
  // The weights sum to 16; on a 480-pixel viewport the first column gets 480*2/16-1 = 59 pixels.
  KeepColumnWidths(m_list, {2, 6, 5, 3}, 16);  // in 16ths of the list's width
  layout->addWidget(m_list, 1);

  auto* handicapRow = new QHBoxLayout;
  handicapRow->addWidget(new QLabel(QStringLiteral("Handicap détecteur :")));
  m_handicap = BoldLabel(Q(m_model.HandicapLabel()), QStringLiteral("Handicap"));
  m_handicap->setMinimumWidth(90);
  handicapRow->addWidget(m_handicap);
  m_reset = MakeButton(this, QStringLiteral("&0"), QStringLiteral("Reset handicap"),
                       [this] { ResetHandicap(); });
  m_reset->setMaximumWidth(32);
  SetOperatorTooltip(m_reset, QString::fromUtf8(ResetHandicapTooltip()));
  handicapRow->addWidget(m_reset);
  m_realign = MakeButton(this, QStringLiteral("&Recalage..."), QStringLiteral("Recalage"),
                         [this] { Realign(); });
  handicapRow->addWidget(m_realign);
  handicapRow->addStretch(1);
  layout->addLayout(handicapRow);

  // After the kind changes the whole list is rebuilt from the model, not only the labels and
  // enabled states.
  m_kinds = MakeKindButtons(this, layout, m_model.kind, [this](int kind) {
    m_model.SetKind(kind);
    RedrawRows();
  });

  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(new QLabel(QStringLiteral("Données à exporter :")));
  m_data = BoldLabel(Q(m_model.DataToExportText()), QStringLiteral("Données à exporter"));
  dataRow->addWidget(m_data, 1);
  layout->addLayout(dataRow);

  auto* target = new QGridLayout;
  m_folder = Named(new QLineEdit(Q(m_model.exportPath)), QStringLiteral("Export folder"));
  target->addWidget(BuddyLabel(QStringLiteral("Répertoire d'e&xport :"), m_folder), 0, 0);
  target->addWidget(m_folder, 0, 1);
  target->addWidget(MakeButton(this, QStringLiteral("..."), QStringLiteral("Choose folder"),
                               [this] { ChooseFolder(); }),
                    0, 2);
  m_name = Named(new QLineEdit(Q(m_model.genericName)), QStringLiteral("Generic file name"));
  target->addWidget(BuddyLabel(QStringLiteral("Nom de fichier &générique :"), m_name), 1, 0);
  target->addWidget(m_name, 1, 1);
  m_zip = Named(new QCheckBox(QStringLiteral("Archive &ZIP")), QStringLiteral("Archive ZIP"));
  m_zip->setChecked(m_model.zip);
  target->addWidget(m_zip, 2, 0);
  m_ftp = Named(new QCheckBox(QStringLiteral("Transfert F&TP")), QStringLiteral("Transfert FTP"));
  m_ftp->setChecked(m_model.ftp);
  SetOperatorTooltip(m_ftp, Q(m_model.FtpTooltip()));
  connect(m_ftp, &QCheckBox::toggled, this, [this](bool on) {
    m_model.ftp = on;
    // Ticking opens the server dialog only when the model asks for it; unticking never does.
    if (on && m_model.FtpTickOpensServerDialog()) EditServer();
  });
  target->addWidget(m_ftp, 3, 0);
  QPushButton* server = MakeButton(this, QStringLiteral("..."), QStringLiteral("FTP settings"),
                                   [this] { EditServer(); });
  SetOperatorTooltip(server, QString::fromUtf8(CExportDetectionsDialogModel::FtpButtonTooltip()));
  target->addWidget(server, 3, 2);
  layout->addLayout(target);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_export = MakeButton(this, QStringLiteral("&Exporter"), QStringLiteral("Exporter"),
                        [this] { Export(); });
  buttons->addWidget(m_export);
  buttons->addWidget(
      MakeButton(this, QStringLiteral("Fermer"), QStringLiteral("Fermer"), [this] { reject(); }));
  layout->addLayout(buttons);
  resize(560, 520);
  // Sets the labels and enabled states; the list itself is filled only by RedrawRows, after a
  // filter, kind change, realignment or handicap reset.
  RedrawState();
}

// Looks up any descendant push button by the object name Named gave it; null when no button has
// that name.
QPushButton* CExportDetectionsDialog::Button(const QString& name) const {
  return findChild<QPushButton*>(name);
}

// Called before filtering, exporting and closing, so the model always works on what the operator
// last typed.
void CExportDetectionsDialog::ToModel() {
  m_model.delta = S(m_delta->text());
  m_model.exportPath = S(m_folder->text());
  m_model.genericName = S(m_name->text());
  m_model.zip = m_zip->isChecked();
  m_model.ftp = m_ftp->isChecked();
}

void CExportDetectionsDialog::Filter() {
  if (m_busy) return;
  ToModel();
  auto minDelta = std::make_shared<CChrono>();
  // An unreadable delta returns before m_busy is set, so the dialog stays usable.
  if (!m_model.ReadDelta(*minDelta)) return;
  // Reads the dialog's snapshot: the progress window keeps the dialog blocked meanwhile.
  auto result = std::make_shared<CExportDetectionsDialogModel::CPassages>();
  // The worker gets a const pointer and a shared result, not the dialog; the result lives until
  // the completion lambda has taken it.
  const CExportDetectionsDialogModel* model = &m_model;
  m_busy = true;
  RunWithProgress(
      this, QStringLiteral("Export des détections"), true, false,
      [model, minDelta, result](CTaskProgress&) { *result = model->ComputePassages(*minDelta); },
      [this, result] {
        m_busy = false;
        // Passages are applied on the main thread, only after the worker has returned.
        m_model.ApplyPassages(std::move(*result));
        RedrawRows();
      });
}

void CExportDetectionsDialog::RedrawRows() {
  // clear() and setSelected() below fire itemSelectionChanged; the flag makes the handler ignore
  // them.
  m_redrawing = true;
  m_list->clear();
  for (std::size_t row = 0; row < m_model.Rows().size(); ++row) {
    AddRow(m_list, m_model.RowTexts(row));
  }
  // Puts the model's selection back on the rebuilt items, still under the redraw guard.
  for (std::size_t row : m_model.Selection()) m_list->topLevelItem(int(row))->setSelected(true);
  m_redrawing = false;
  m_listLabel->setText(Q(m_model.ListLabel()));
  RedrawState();
}

void CExportDetectionsDialog::RedrawState() {
  m_handicap->setText(Q(m_model.HandicapLabel()));
  m_realign->setEnabled(m_model.RealignEnabled());
  for (QAbstractButton* button : m_kinds->buttons()) button->setEnabled(m_model.KindsEnabled());
  m_export->setEnabled(m_model.ExportEnabled());
  m_data->setText(Q(m_model.DataToExportText()));
}

void CExportDetectionsDialog::Realign() {
  // BeginRealign is handed this model to set up; when it returns false no dialog opens.
  CRealignModel realign("", 0, CChrono(), CChrono());
  if (!m_model.BeginRealign(realign)) return;
  CRealignDialog dialog(this, realign, m_prompts);
  // Any result other than Accepted drops the realignment and leaves the rows as they were.
  if (DialogRunner::Run(dialog) != QDialog::Accepted) return;
  m_model.ApplyRealign(realign);
  RedrawRows();
}

void CExportDetectionsDialog::ResetHandicap() {
  // The list is rebuilt only when the model reports that the handicap changed.
  if (m_model.ResetHandicap()) RedrawRows();
}

void CExportDetectionsDialog::ChooseFolder() {
  const QString folder =
      FileChooser::Folder(this, QStringLiteral("Répertoire d'export"), m_folder->text());
  if (folder.isEmpty()) return;
  QString shown = folder;
  while (shown.size() > 1 && (shown.endsWith('/') || shown.endsWith('\\'))) shown.chop(1);
  m_folder->setText(shown);
}

void CExportDetectionsDialog::EditServer() {
  CFtpParametersDialog dialog(this);
  DialogRunner::Run(dialog);
  // The tooltip is read again from the model whether the server dialog was accepted or cancelled.
  SetOperatorTooltip(m_ftp, Q(m_model.FtpTooltip()));
}

void CExportDetectionsDialog::Export() {
  if (m_busy) return;
  ToModel();
  // When the checks fail nothing is written and the dialog stays as it is.
  if (!m_model.PrepareExport()) return;
  m_folder->setText(Q(m_model.exportPath));  // trimmed by the checks
  m_name->setText(Q(m_model.genericName));
  // The export reads this dialog's model: the progress window keeps the dialog blocked until
  // it has returned.
  auto deferred = std::make_shared<CDeferredPrompts>();
  const CExportDetectionsDialogModel* model = &m_model;
  m_busy = true;
  RunWithProgress(
      this, QStringLiteral("Export des détections"), true, false,
      [model, deferred](CTaskProgress& progress) {
        progress.SetText("Export en cours...");
        model->WriteExport(*deferred);
      },
      [this, deferred] {
        m_busy = false;
        // m_busy is cleared before the prompts are shown, so the dialog can close again once they
        // are answered.
        deferred->ShowTo(m_prompts);
      });
}

void CExportDetectionsDialog::reject() {
  if (m_busy) return;  // the export reads this dialog until it ends
  // Edits are copied in first, so the settings Close stores include unsaved typing.
  ToModel();
  m_model.Close();
  QDialog::reject();
}
