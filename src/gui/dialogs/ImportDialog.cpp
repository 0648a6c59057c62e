/*
 * Builds the TimingSense import window and keeps it in step with CImportDialogModel. ToModel
 * copies the typed fields into the model before each action, and Redraw repaints the information
 * list, the count, the hours-added warning and the Import and Save buttons from the model. Search
 * has the model prepare a CBoxFileSearch, then parses the file on another thread through
 * RunWithProgress. CSearchReport gathers the parser's lines and a warning flag there, and the end
 * callback hands them to the model once the event loop delivers the task's end. Import and Save
 * close the dialog only when the model accepts.
 */
#include "gui/dialogs/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "base/Language.h"
#include "gui/FileChooser.h"
#include "gui/Tooltip.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/ExportWidgets.h"
#include "gui/dialogs/TaskRunner.h"

namespace {

// What a search off the main thread reports: its lines are kept for the dialog, its progress
// goes to the progress window, whose stop button ends the parse.
class CSearchReport : public IImportReport {
 public:
  // The progress belongs to the running task. The report lives only inside the work function, so
  // the reference is used only while the task exists.
  explicit CSearchReport(CTaskProgress& progress) : m_progress(progress) {}
  void AddInfo(const std::string& line) override { lines.push_back(line); }
  // Returns true once Stop has been pressed in the progress window (or Escape there, which clicks
  // Stop); the parse takes that as its cue to end.
  bool ShowProgress(const std::string& text) override {
    m_progress.SetText(text);
    return m_progress.StopRequested();
  }
  // Only recorded here, off the main thread; the sound is played later by the end callback on the
  // main thread.
  void PlayWarning() override { warned = true; }

  // Moved out after the parse returns, so the dialog never reads these while the worker writes
  // them.
  std::vector<std::string> lines;
  bool warned = false;

 private:
  CTaskProgress& m_progress;
};

// Shared by the work and the end callback through a shared_ptr. The worker fills it, and the end
// callback reads it only after the work has returned.
struct CSearchRun {
  CBoxFileSearch search;
  std::vector<std::string> lines;
  bool warned = false;
};

}  // namespace

CImportDialog::CImportDialog(QWidget* parent, IOperatorPrompts& prompts,
                             std::function<void()> warnChips)
    : QDialog(parent), m_prompts(prompts), m_warnChips(std::move(warnChips)), m_model(prompts) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(Tr("Import TimingSense detections", "Import de détections TimingSense"));
  // Called before any widget is built, because the widgets below take their first values from the
  // model's fields.
  m_model.Open();
  auto* layout = new QVBoxLayout(this);

  auto* grid = new QGridLayout;
  m_file = Named(new QLineEdit(Q(m_model.filePath)), QStringLiteral("File to import"));
  m_file->setMinimumWidth(360);
  grid->addWidget(BuddyLabel(Tr("&File:", "&Fichier :"), m_file), 0, 0);
  grid->addWidget(m_file, 0, 1, 1, 3);
  grid->addWidget(MakeButton(this, QStringLiteral("..."), QStringLiteral("Choose file"),
                             [this] { ChooseFile(); }),
                  0, 4);
  m_date =
      Named(new QDateEdit(QDate(m_model.year, m_model.month, m_model.day)), QStringLiteral("Date"));
  m_date->setCalendarPopup(true);
  m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  grid->addWidget(BuddyLabel(Tr("&Date:", "&Date :"), m_date), 1, 0);
  grid->addWidget(m_date, 1, 1);

  // Each menu starts empty and is filled by ShowMarkers every time it is about to open, so its
  // entries come from the model as it is at that moment.
  auto markerButton = [this](const QString& name, const char* tooltip, bool start) {
    auto* button = Named(new QToolButton, name);
    button->setText(QStringLiteral("▾"));
    button->setPopupMode(QToolButton::InstantPopup);
    SetOperatorTooltip(button, QString::fromUtf8(tooltip));
    auto* menu = new QMenu(button);
    connect(menu, &QMenu::aboutToShow, this, [this, start] { ShowMarkers(start); });
    button->setMenu(menu);
    return button;
  };
  m_start = Named(new QLineEdit(Q(m_model.startText)), QStringLiteral("Start time"));
  m_start->setMaximumWidth(100);
  m_startMarkers =
      markerButton(QStringLiteral("Start markers"), CImportDialogModel::StartMarkerTooltip(), true);
  auto* startRow = new QHBoxLayout;
  startRow->addWidget(m_start);
  startRow->addWidget(m_startMarkers);
  startRow->addStretch(1);
  grid->addWidget(BuddyLabel(Tr("&Start time:", "Heure de &début :"), m_start), 2, 0);
  grid->addLayout(startRow, 2, 1);
  m_end = Named(new QLineEdit(Q(m_model.endText)), QStringLiteral("End time"));
  m_end->setMaximumWidth(100);
  m_endMarkers =
      markerButton(QStringLiteral("End markers"), CImportDialogModel::EndMarkerTooltip(), false);
  auto* endRow = new QHBoxLayout;
  endRow->addWidget(m_end);
  endRow->addWidget(m_endMarkers);
  endRow->addStretch(1);
  grid->addWidget(BuddyLabel(Tr("&End time:", "Heure de &fin :"), m_end), 2, 2);
  grid->addLayout(endRow, 2, 3);
  m_anomalies = Named(new QCheckBox(Tr("Display all abnormal events found in file",
                                       "Afficher toutes les anomalies trouvées dans le fichier")),
                      QStringLiteral("Display all abnormal events"));
  grid->addWidget(m_anomalies, 3, 1, 1, 3);
  grid->addWidget(MakeButton(this, QStringLiteral("&Rechercher"), QStringLiteral("Rechercher"),
                             [this] { Search(); }),
                  3, 4);
  layout->addLayout(grid);

  m_info = Named(new QListWidget, QStringLiteral("Information"));
  m_info->setMinimumHeight(200);
  m_info->setUniformItemSizes(true);
  layout->addWidget(m_info, 1);
  auto* infoRow = new QHBoxLayout;
  m_count = BoldLabel(QStringLiteral("0"), QStringLiteral("Detections found"));
  infoRow->addWidget(new QLabel(Tr("Detections found:", "Détections trouvées :")));
  infoRow->addWidget(m_count);
  infoRow->addStretch(1);
  // Clears both the model and the list: Redraw rebuilds the list from the model, so clearing only
  // the widget would bring the lines back on the next redraw.
  infoRow->addWidget(MakeButton(this, QStringLiteral("Effacer ces traces ^^^^^^"),
                                QStringLiteral("Effacer ces traces"), [this] {
                                  m_model.ClearInfo();
                                  m_info->clear();
                                }));
  layout->addLayout(infoRow);

  auto* actions = new QGridLayout;
  m_box = Named(new QComboBox, QStringLiteral("Box id"));
  for (const std::string& choice : CImportDialogModel::BoxIdChoices()) m_box->addItem(Q(choice));
  m_box->setCurrentIndex(m_model.boxChoice);
  // The choice goes into the model at once and the dialog is redrawn, so whatever the model
  // derives from it shows without waiting for an action.
  connect(m_box, &QComboBox::currentIndexChanged, this, [this](int index) {
    m_model.boxChoice = index;
    Redraw();
  });
  actions->addWidget(BuddyLabel(Tr("&Box id:", "Id. &boîtier :"), m_box), 0, 0);
  actions->addWidget(m_box, 0, 1);
  m_correction = Named(new QComboBox, QStringLiteral("Time correction"));
  for (const std::string& choice : CImportDialogModel::TimeCorrectionChoices())
    m_correction->addItem(Q(choice));
  connect(m_correction, &QComboBox::currentIndexChanged, this, [this](int index) {
    // currentIndexChanged reports -1 when the combo has no current item; clamping keeps the
    // model's choice at 0 or above.
    m_model.timeCorrection = std::max(0, index);
    Redraw();
  });
  actions->addWidget(m_correction, 0, 2);
  m_correctionIcon = new QLabel;
  m_correctionIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  actions->addWidget(m_correctionIcon, 0, 3);
  m_correctionLabel = BoldLabel(QString(), QStringLiteral("Hours added"));
  m_correctionLabel->setStyleSheet(QStringLiteral("color: #c00000; background: #fff2a8;"));
  actions->addWidget(m_correctionLabel, 0, 4);
  m_import = MakeButton(this, QStringLiteral("&Importer"), QStringLiteral("Importer"),
                        [this] { Import(); });
  actions->addWidget(m_import, 0, 5);
  m_output = Named(new QLineEdit(Q(m_model.outputPath)), QStringLiteral("Output file"));
  actions->addWidget(BuddyLabel(Tr("&Output file:", "Fichier de &sortie :"), m_output), 1, 0);
  actions->addWidget(m_output, 1, 1, 1, 3);
  actions->addWidget(MakeButton(this, QStringLiteral("..."), QStringLiteral("Choose output"),
                                [this] { ChooseOutput(); }),
                     1, 4);
  m_save = MakeButton(this, QStringLiteral("Sau&ver dans le fichier"),
                      QStringLiteral("Sauver dans le fichier"), [this] { Save(); });
  actions->addWidget(m_save, 1, 5);
  layout->addLayout(actions);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(
      MakeButton(this, Tr("Cancel", "Annuler"), QStringLiteral("Cancel"), [this] { reject(); }));
  layout->addLayout(bottom);
  resize(720, 560);
  // The correction combo's index is never set above; this first Redraw sets it from the model,
  // with its signal blocked.
  Redraw();
}

QPushButton* CImportDialog::Button(const QString& name) const {
  return findChild<QPushButton*>(name);
}

// Copies every field into the model without checking anything. The model's PrepareSearch, Import,
// SaveToFile or Close does the checking, so each of those is called right after this.
void CImportDialog::ToModel() {
  const QDate date = m_date->date();
  m_model.day = date.day();
  m_model.month = date.month();
  m_model.year = date.year();
  m_model.startText = S(m_start->text());
  m_model.endText = S(m_end->text());
  m_model.filePath = S(m_file->text());
  m_model.outputPath = S(m_output->text());
  m_model.showAnomalies = m_anomalies->isChecked();
}

// The model names the refused field by a string. Any other name, empty included, leaves the focus
// where it is.
void CImportDialog::FocusRefused() {
  const std::string& focus = m_model.focus;
  QLineEdit* edit = focus == "start"    ? m_start
                    : focus == "end"    ? m_end
                    : focus == "file"   ? m_file
                    : focus == "output" ? m_output
                                        : nullptr;
  if (edit != nullptr) edit->setFocus();
}

void CImportDialog::Search() {
  // A second click during a parse is ignored, so only one search can own the model's result at a
  // time.
  if (m_searching) return;
  ToModel();
  // Allocated here because the work and the end callback both outlive this call.
  auto run = std::make_shared<CSearchRun>();
  // On refusal no task starts, and focus goes to the field the model blamed.
  if (!m_model.PrepareSearch(run->search)) {
    FocusRefused();
    return;
  }
  Redraw();
  m_searching = true;
  // Copied by value so the worker never reads m_model from its own thread.
  const std::string path = m_model.filePath;
  // Window-modal progress (blockParent true) with a working Stop button (canStop true).
  RunWithProgress(
      this, Q(path), true, true,
      [run, path](CTaskProgress& progress) {
        CSearchReport report(progress);
        ParseBoxFile(path, run->search, report);
        run->lines = std::move(report.lines);
        run->warned = report.warned;
      },
      [this, run] {
        m_searching = false;
        m_model.FinishSearch(std::move(run->search), run->lines);
        // Played here on the main thread, and only when the parser warned and a callback was
        // given.
        if (run->warned && m_warnChips) m_warnChips();
        Redraw();
      });
}

void CImportDialog::Redraw() {
  // The index is compared first, and signals are blocked, so setting it does not re-enter the
  // currentIndexChanged handler, which would write the model and call Redraw again.
  if (m_correction->currentIndex() != m_model.timeCorrection) {
    const QSignalBlocker block(m_correction);
    m_correction->setCurrentIndex(m_model.timeCorrection);
  }
  // An empty label from the model hides both the label and its warning icon.
  const QString hours = Q(m_model.CorrectionLabel());
  m_correctionLabel->setText(hours);
  m_correctionLabel->setVisible(!hours.isEmpty());
  m_correctionIcon->setVisible(!hours.isEmpty());
  const std::vector<std::string>& lines = m_model.InfoLines();
  // Drawn again whole: the model drops its oldest lines past 8000, so what the list shows
  // cannot be kept by appending alone.
  QStringList texts;
  texts.reserve(int(lines.size()));
  for (const std::string& line : lines) texts << Q(line);
  m_info->clear();
  m_info->addItems(texts);
  // Keeps the newest line in view after the rebuild.
  m_info->scrollToBottom();
  m_count->setText(QString::number(m_model.Detections().size()));
  // Both buttons follow the same model test, so they are always enabled together.
  m_import->setEnabled(m_model.ActionsEnabled());
  m_save->setEnabled(m_model.ActionsEnabled());
}

// Opens in the model's parseDir. A cancelled chooser returns an empty path and changes nothing.
// Otherwise the model is told first, then the field shows the same path, so a later ToModel keeps
// it.
void CImportDialog::ChooseFile() {
  const QString path =
      FileChooser::OpenFile(this, Tr("TimingSense file", "Fichier TimingSense"),
                            Tr("TimingSense files (*.csv);;Text files (*.txt)",
                               "Fichiers TimingSense (*.csv);;Fichiers texte (*.txt)"),
                            Q(m_model.parseDir));
  if (path.isEmpty()) return;
  m_model.ChooseFile(S(path));
  m_file->setText(path);
}

// Same pattern as ChooseFile, starting in the model's saveDir. An empty path from a cancelled
// chooser is ignored.
void CImportDialog::ChooseOutput() {
  const QString path =
      FileChooser::SaveFile(this, Tr("Output detection file", "Fichier de sortie des détections"),
                            Tr("Detection files (*.zid);;All files (*)",
                               "Fichiers de détections (*.zid);;Tous les fichiers (*)"),
                            Q(m_model.saveDir));
  if (path.isEmpty()) return;
  m_model.ChooseOutput(S(path));
  m_output->setText(path);
}

// Rebuilds the menu from scratch each time it opens. A picked entry's index goes to the model, and
// the edit is rewritten from the text the model then holds.
void CImportDialog::ShowMarkers(bool start) {
  QMenu* menu = (start ? m_startMarkers : m_endMarkers)->menu();
  menu->clear();
  // Copied by value, so the entries stay valid whatever the model does later.
  const std::vector<std::string> entries = start ? m_model.StartMenu() : m_model.EndMenu();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // i is captured by value, so each action keeps its own entry index.
    menu->addAction(Q(entries[i]), this, [this, start, i] {
      if (start) {
        m_model.ChooseStart(i);
        m_start->setText(Q(m_model.startText));
      } else {
        m_model.ChooseEnd(i);
        m_end->setText(Q(m_model.endText));
      }
    });
  }
}

// On success the model is closed before done(kImportMerge) ends the dialog. On refusal the dialog
// stays open as it is.
void CImportDialog::Import() {
  ToModel();
  if (m_model.Import()) {
    m_model.Close();
    done(kImportMerge);
  }
}

// On refusal the output field is rewritten from the model, which may have changed outputPath,
// before focus moves to the refused field.
void CImportDialog::Save() {
  ToModel();
  if (m_model.SaveToFile()) {
    m_model.Close();
    done(kImportSave);
    return;
  }
  m_output->setText(Q(m_model.outputPath));
  FocusRefused();
}

// Fields are copied first, so Close sees what the operator typed even when cancelling.
void CImportDialog::reject() {
  if (m_searching) return;  // the search's end redraws this dialog; its stop button ends it
  ToModel();
  m_model.Close();
  QDialog::reject();
}
