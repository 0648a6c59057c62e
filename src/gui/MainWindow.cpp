/*
 * Builds the main window from a top row (box state, connect and direct toggles, last runner, days
 * label), three panes and a bottom row of options and command buttons, plus menus, and forwards
 * each operator action to CMainController. The controller's signals drive the display: state
 * signals update widgets at once, while PaneChanged only marks a pane dirty in m_dirtyPanes and
 * starts a single-shot timer that refreshes the marked panes together. Each pane is a CPaneRows
 * model over one of the controller's pane models; after a refresh FollowPane moves the scroll bar
 * to that pane's TopLine, with m_followingScroll set so the move is not taken for the operator's.
 * Closing runs the controller's exit sequence; the window really closes only after ExitFinished
 * has set m_closing.
 */
#include "gui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainController.h"
#include "app/Version.h"
#include "app/WindowIds.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"
#include "gui/PaneDelegates.h"
#include "gui/StateImages.h"
#include "gui/Tooltip.h"
#include "gui/WindowPlacement.h"
#include "gui/dialogs/ConfigDialog.h"
#include "gui/dialogs/DialogCommands.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/InsertTimeDialog.h"
#include "platform/KeyboardState.h"

namespace {

// How long a notice or balloon tooltip stays up, in milliseconds.
constexpr int kBalloonMilliseconds = 4000;
// Delay of the single-shot pane refresh; every pane change within it is drawn in one pass.
constexpr int kPaneRefreshMs = 40;

// A pane: one column of 16-pixel lines. A tree view without branches rather than a list view:
// with uniform row heights it adds a line at the end without laying out the others again,
// which a pane that takes hundreds of lines a second needs.
QTreeView* MakePaneView(const QString& name) {
  auto* view = new QTreeView;
  view->setObjectName(name);
  view->setAccessibleName(name);
  view->setUniformRowHeights(true);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setHeaderHidden(true);
  // Per item, so a scroll bar value is a row number; FollowPane and the valueChanged handler treat
  // it as a line index.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The single column fills the viewport's width when that is wider than the delegate's lines.
  view->header()->setStretchLastSection(true);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, Qt::white);
  view->setPalette(palette);
  return view;
}

// The columns a delegate draws are wider than a narrow pane: it scrolls sideways to them.
void WidenToDelegate(QTreeView* view, int width) {
  // With the section never narrower than this, the column keeps the delegate's width and a narrow
  // pane gets a horizontal scroll bar.
  view->header()->setMinimumSectionSize(width);
}

// A title above a pane, with the pane's own controls at its right.
QWidget* PaneBlock(const QString& title, QWidget* view, const std::vector<QWidget*>& controls) {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  auto* label = new QLabel(title);
  // The title's mnemonic moves the focus to the pane.
  label->setBuddy(view);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  header->addWidget(label);
  header->addStretch();
  for (QWidget* control : controls) header->addWidget(control);
  layout->addLayout(header);
  // Stretch 1 gives the pane all spare height while the header row keeps its own.
  layout->addWidget(view, 1);
  return block;
}

QLineEdit* MakeRunnerField(const QString& name, int minimumChars) {
  auto* field = new QLineEdit;
  field->setReadOnly(true);
  field->setObjectName(name);
  field->setAccessibleName(name);
  // The width follows the font: with an average character of 7 pixels, 28 characters ask for 196
  // pixels.
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * minimumChars);
  return field;
}

}  // namespace

CMainWindow::CMainWindow(CMainController& controller, IOperatorPrompts& prompts,
                         const IKeyboardState& keyboard, QWidget* parent)
    : QMainWindow(parent), m_controller(controller), m_prompts(prompts), m_keyboard(keyboard) {
  setWindowTitle(QStringLiteral("Lumetra"));
  setWindowIcon(ProgramIcon());
  setObjectName(QStringLiteral("Lumetra"));

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  // The panes take stretch 1, so extra height goes to them and not to the top or bottom rows.
  layout->addWidget(MakeTopRow());
  layout->addWidget(MakePanes(), 1);
  layout->addWidget(MakeBottomRow());
  setCentralWidget(central);
  // The Configuration menu entry finds its button through m_buttons at the moment it is triggered;
  // MakeBottomRow has filled that map by then.
  MakeMenus();

  connect(&m_controller, &CMainController::Opened, this, &CMainWindow::Refresh);
  connect(&m_controller, &CMainController::BoxStateChanged, this, &CMainWindow::RefreshBoxState);
  connect(&m_controller, &CMainController::CounterChanged, this, &CMainWindow::RefreshCounter);
  connect(&m_controller, &CMainController::DirectStateChanged, this,
          &CMainWindow::RefreshDirectState);
  connect(&m_controller, &CMainController::RunnerInfoChanged, this, &CMainWindow::RefreshRunner);
  connect(&m_controller, &CMainController::DayIndicatorChanged, this,
          [this] { m_days->setText(Q(m_controller.DayIndicator())); });
  connect(&m_controller, &CMainController::NoticeShown, this, &CMainWindow::OnNotice);
  connect(&m_controller, &CMainController::ConfigurationDue, this, &CMainWindow::ShowConfiguration);
  connect(&m_controller, &CMainController::BalloonShown, this, &CMainWindow::ShowBalloon);
  // The panes are drawn at the window's pace: changes that come meanwhile wait for the next
  // round, a few tens of milliseconds later.
  m_paneRefresh.setSingleShot(true);
  m_paneRefresh.setInterval(kPaneRefreshMs);
  connect(&m_paneRefresh, &QTimer::timeout, this, [this] {
    for (int pane = 0; pane < 3; ++pane) {
      // Each pane's bit is taken out of m_dirtyPanes before its refresh, so a PaneChanged arriving
      // during it marks the pane again and restarts the timer. Example: m_dirtyPanes = 0b101
      // refreshes panes 0 and 2 and leaves 0.
      if ((std::exchange(m_dirtyPanes, m_dirtyPanes & ~(1 << pane)) & (1 << pane)) != 0) {
        OnPaneChanged(pane);
      }
    }
  });
  connect(&m_controller, &CMainController::PaneChanged, this, [this](EPane pane) {
    // The bit index is the EPane value, the same number the timer loop later casts back for
    // OnPaneChanged.
    m_dirtyPanes |= 1 << static_cast<int>(pane);
    // Not restarted while running, so a steady flow of changes is drawn every kPaneRefreshMs
    // rather than postponed without end.
    if (!m_paneRefresh.isActive()) m_paneRefresh.start();
  });
  connect(&m_controller, &CMainController::WaitCursorChanged, this, [](bool on) {
    if (on) {
      // Qt stacks override cursors, so each true needs one later false to restore the cursor.
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
  connect(&m_controller, &CMainController::ExitFinished, this, [this] {
    // Set before close() so that closeEvent accepts this time instead of starting the exit
    // sequence again.
    m_closing = true;
    SavePlacement();
    close();
  });
  // Fills every widget from the current settings and controller state before the first signal
  // arrives.
  Refresh();
}

QWidget* CMainWindow::MakeTopRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);

  m_boxState = new QToolButton;
  m_boxState->setObjectName(QStringLiteral("Box state"));
  m_boxState->setAccessibleName(QStringLiteral("Box state"));
  m_boxState->setIconSize(QSize(24, 24));
  m_boxState->setAutoRaise(true);
  // A click opens the box menu, or nothing when BoxMenu finds the link unconfigured.
  connect(m_boxState, &QToolButton::clicked, this, &CMainWindow::OnBoxStateClicked);
  layout->addWidget(m_boxState);

  m_connectToggle = new QPushButton(tr("&Connect boxes"));
  m_connectToggle->setObjectName(QStringLiteral("Connect boxes"));
  m_connectToggle->setAccessibleName(QStringLiteral("Connect boxes"));
  m_connectToggle->setCheckable(true);
  // Only clicks reach the controller; RefreshBoxState then sets the check from ConnectToggleOn,
  // which can differ from what was clicked.
  connect(m_connectToggle, &QPushButton::clicked, this, [this](bool checked) {
    m_controller.ConnectToggle(checked);
    RefreshBoxState();
  });
  layout->addWidget(m_connectToggle);

  m_directToggle = new QToolButton;
  m_directToggle->setObjectName(QStringLiteral("Direct connection to Korvan-Pro"));
  m_directToggle->setAccessibleName(QStringLiteral("Direct connection to Korvan-Pro"));
  m_directToggle->setText(tr("Korvan-&Pro"));
  m_directToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_directToggle->setIconSize(QSize(24, 24));
  m_directToggle->setCheckable(true);
  connect(m_directToggle, &QToolButton::clicked, this,
          [this](bool checked) { m_controller.DirectToggle(checked); });
  layout->addWidget(m_directToggle);

  auto* runnerGroup = new QGroupBox(tr("Last runner"));
  auto* runnerLayout = new QHBoxLayout(runnerGroup);
  m_runner = MakeRunnerField(QStringLiteral("Runner"), 28);
  m_time = MakeRunnerField(QStringLiteral("Runner time"), 10);
  m_rank = MakeRunnerField(QStringLiteral("Runner rank"), 26);
  m_runner->setPlaceholderText(tr("Runner"));
  m_time->setPlaceholderText(tr("Time"));
  m_rank->setPlaceholderText(tr("Ranks"));
  // Runner and ranks each get three shares of spare width for every one share of the time field.
  runnerLayout->addWidget(m_runner, 3);
  runnerLayout->addWidget(m_time, 1);
  runnerLayout->addWidget(m_rank, 3);
  layout->addWidget(runnerGroup, 1);

  m_days = new QLabel;
  m_days->setObjectName(QStringLiteral("Days added"));
  m_days->setAccessibleName(QStringLiteral("Days added"));
  layout->addWidget(m_days);
  return row;
}

QWidget* CMainWindow::MakePanes() {
  auto* split = new QSplitter(Qt::Vertical);
  auto* upper = new QSplitter(Qt::Horizontal);

  CDetectionsPaneModel& detections = m_controller.DetectionsPane();
  // The model is given three functions: one fetching the items appended since the counter it
  // passes by reference, one calling FirstKept, and one giving a row's display text.
  m_detectionRows = new CPaneRows<CDetectionItem>(
      [&detections](std::uint64_t& seen) { return detections.ItemsAppendedSince(seen); },
      [&detections] { return detections.FirstKept(); },
      [](const CDetectionItem& item) { return Q(item.text); }, this);
  m_detectionsView = MakePaneView(QStringLiteral("Detections"));
  m_detectionsView->setModel(m_detectionRows);
  m_detectionsView->setItemDelegate(
      new CDetectionsDelegate([this](int row) { return m_detectionRows->ItemAt(row); }, this));
  WidenToDelegate(m_detectionsView,
                  CDetectionsDelegate::LineWidth(m_detectionsView->fontMetrics()));
  // Several lines can be selected, which the context menu hands to the controller.
  m_detectionsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_detectionsView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_detectionsView, &QTreeView::customContextMenuRequested, this,
          &CMainWindow::OnDetectionsContextMenu);
  // The operator's own scrolling moves the top line the next lines follow from.
  connect(m_detectionsView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    // Skipped while FollowPane sets the value, so only the operator's scrolling reaches
    // SetTopLine.
    if (!m_followingScroll) m_controller.DetectionsPane().SetTopLine(static_cast<std::size_t>(top));
  });
  // A view takes in new lines before it lays them out: the top line the pane asked for is set
  // again once the scroll range has grown to it.
  connect(m_detectionsView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    // Only when following new detections is on; otherwise the pane keeps its scroll position as
    // lines arrive.
    if (AppSettings().BScrollDetections != 0) FollowPane(EPane::kDetections);
  });
  auto* clearDetections = new QPushButton(tr("Clear"));
  // Registered so CommandButton and RefreshCounter can reach it by id.
  m_buttons[kCmdClearDetections] = clearDetections;
  clearDetections->setAccessibleName(QStringLiteral("Clear the detections pane"));
  connect(clearDetections, &QPushButton::clicked, this, &CMainWindow::CommandClearDetections);
  upper->addWidget(PaneBlock(tr("Detection&s"), m_detectionsView, {clearDetections}));

  CSummaryPaneModel& summary = m_controller.SummaryPane();
  m_summaryRows = new CPaneRows<CSummaryItem>(
      [&summary](std::uint64_t& seen) { return summary.ItemsAppendedSince(seen); },
      [&summary] { return summary.FirstKept(); },
      [](const CSummaryItem& item) { return Q(item.runner + " " + item.time + " " + item.rank); },
      this);
  m_summaryView = MakePaneView(QStringLiteral("Summary"));
  // Connected before setModel, so the range change caused by the model's first rows is followed
  // too; the results and log panes always follow, unlike the detections pane.
  connect(m_summaryView->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this] { FollowPane(EPane::kSummary); });
  m_summaryView->setModel(m_summaryRows);
  m_summaryView->setItemDelegate(
      new CSummaryDelegate([this](int row) { return m_summaryRows->ItemAt(row); }, this));
  WidenToDelegate(m_summaryView, CSummaryDelegate::LineWidth(m_summaryView->fontMetrics()));
  auto* clearSummary = new QPushButton(tr("Clear"));
  m_buttons[kCmdClearSummary] = clearSummary;
  clearSummary->setAccessibleName(QStringLiteral("Clear the summary pane"));
  connect(clearSummary, &QPushButton::clicked, this, &CMainWindow::CommandClearSummary);
  upper->addWidget(PaneBlock(tr("&Results"), m_summaryView, {clearSummary}));
  // The detections pane gets three shares of the width and the results pane two.
  upper->setStretchFactor(0, 3);
  upper->setStretchFactor(1, 2);
  split->addWidget(upper);

  CLogPaneModel& log = m_controller.LogPane();
  m_logRows = new CPaneRows<std::string>(
      [&log](std::uint64_t& seen) { return log.LinesAppendedSince(seen); },
      [&log] { return log.FirstKept(); }, [](const std::string& line) { return Q(line); }, this);
  m_logView = MakePaneView(QStringLiteral("Log"));
  connect(m_logView->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this] { FollowPane(EPane::kLog); });
  m_logView->setModel(m_logRows);
  m_logView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_levelList = new QComboBox;
  m_levelList->setObjectName(QStringLiteral("Log level"));
  m_levelList->setAccessibleName(QStringLiteral("Log level"));
  // LogLevelChoiceIndex in Refresh maps the current level to a row of this list, so the order must
  // match LogLevelChoices.
  for (const std::string& choice : LogLevelChoices()) m_levelList->addItem(Q(choice));
  connect(m_levelList, &QComboBox::activated, this,
          [this](int) { m_controller.SelectLogLevel(m_levelList->currentText().toStdString()); });
  auto* levelLabel = new QLabel(tr("Log &level:"));
  levelLabel->setBuddy(m_levelList);
  auto* clearLog = new QPushButton(tr("Clear"));
  m_buttons[kCmdClearLog] = clearLog;
  clearLog->setAccessibleName(QStringLiteral("Clear the log pane"));
  connect(clearLog, &QPushButton::clicked, this, &CMainWindow::CommandClearLog);
  split->addWidget(PaneBlock(tr("Lo&g"), m_logView, {levelLabel, m_levelList, clearLog}));
  // The upper panes get three shares of the height and the log two.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  return split;
}

// Registers the button under id and names it after its caption with the mnemonic marker removed,
// e.g. "E&xport all" gives "Export all". A null slot leaves it disabled.
QPushButton* CMainWindow::AddCommandButton(QLayout* layout, int id, const QString& caption,
                                           void (CMainWindow::*slot)()) {
  auto* button = new QPushButton(caption);
  QString name = caption;
  name.remove('&');
  button->setAccessibleName(name);
  button->setObjectName(name);
  if (slot != nullptr) {
    connect(button, &QPushButton::clicked, this, slot);
  } else {
    button->setEnabled(false);  // its dialog is not built yet
  }
  m_buttons[id] = button;
  layout->addWidget(button);
  return button;
}

QWidget* CMainWindow::MakeBottomRow() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* state = new QHBoxLayout;
  m_counter = new QLabel;
  m_counter->setObjectName(QStringLiteral("Detection counter"));
  m_counter->setAccessibleName(QStringLiteral("Detection counter"));
  QFont bold = m_counter->font();
  bold.setBold(true);
  m_counter->setFont(bold);
  state->addWidget(m_counter);
  state->addStretch();
  m_logDetections = new QCheckBox(tr("L&og detections"));
  m_logDetections->setAccessibleName(QStringLiteral("Log detections"));
  // The tooltip text comes from Tr with its two languages.
  SetOperatorTooltip(
      m_logDetections,
      Q(Tr("It is recommended NOT to log the detection (uncheck this box) in case of massive "
           "detections input, like for example a departure line.",
           "Il est recommandé de ne pas afficher les détections (décocher cette case) en cas de "
           "passage massif de coureurs sur la ligne de détection, comme par exemple une ligne de "
           "départ.")));
  // toggled also fires on setChecked; Refresh blocks it with QSignalBlocker so only the operator's
  // changes reach the controller.
  connect(m_logDetections, &QCheckBox::toggled, this,
          [this](bool on) { m_controller.SetLogDetections(on); });
  state->addWidget(m_logDetections);
  m_scrollDetections = new QCheckBox(tr("Follo&w new detections"));
  m_scrollDetections->setAccessibleName(QStringLiteral("Follow new detections"));
  connect(m_scrollDetections, &QCheckBox::toggled, this,
          [this](bool on) { m_controller.SetScrollDetections(on); });
  state->addWidget(m_scrollDetections);
  m_version = new QLabel(QString::fromUtf8(kVersionText));
  m_version->setObjectName(QStringLiteral("Version"));
  m_version->setAccessibleName(QStringLiteral("Version"));
  state->addWidget(m_version);
  layout->addLayout(state);

  auto* commands = new QHBoxLayout;
  AddCommandButton(commands, kCmdExportAll, tr("E&xport all"), &CMainWindow::CommandExportAll);
  AddCommandButton(commands, kCmdForgetAll, tr("Forget &all"), &CMainWindow::CommandForgetAll);
  AddCommandButton(commands, kCmdInsertDetection, tr("&Insert a detection"),
                   &CMainWindow::CommandInsertDetection);
  AddCommandButton(commands, kCmdImport, tr("I&mport box file"), &CMainWindow::CommandImport);
  AddCommandButton(commands, kCmdExportLines, tr("Export detection li&nes"),
                   &CMainWindow::CommandExportLines);
  AddCommandButton(commands, kCmdExportDetections, tr("Export detec&tions"),
                   &CMainWindow::CommandExportDetections);
  AddCommandButton(commands, kCmdConfiguration, tr("Config&uration"),
                   &CMainWindow::ShowConfiguration);
  commands->addStretch();
  auto* exitButton = new QPushButton(tr("&Quit"));
  exitButton->setAccessibleName(QStringLiteral("Quit"));
  // Goes through close(), so closeEvent starts the exit sequence just as the window's own close
  // button does.
  connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
  commands->addWidget(exitButton);
  layout->addLayout(commands);
  return block;
}

void CMainWindow::MakeMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("Con&figuration..."), QKeySequence(Qt::CTRL | Qt::Key_Comma), this, [this] {
    // Acts through the button, so the shortcut does nothing while the button is disabled.
    if (QPushButton* b = CommandButton(kCmdConfiguration); b && b->isEnabled()) b->click();
  });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* box = menuBar()->addMenu(tr("&Box"));
  box->addAction(tr("&Connect or disconnect the boxes"), QKeySequence(Qt::Key_F5), this, [this] {
    m_controller.ConnectCommand();
    // The connect toggle's check is set again from the controller after the command.
    RefreshBoxState();
  });
  m_boxMenuConnect = box->addAction(tr("Co&nnect this box"), QKeySequence(Qt::CTRL | Qt::Key_F5),
                                    this, [this] { m_controller.BoxMenuConnect(); });
  m_boxMenuDisconnect =
      box->addAction(tr("&Disconnect this box"), QKeySequence(Qt::SHIFT | Qt::Key_F5), this,
                     [this] { m_controller.BoxMenuDisconnect(); });
  // Both entries are enabled afresh each time the menu opens, from the link's configured and
  // active state.
  connect(box, &QMenu::aboutToShow, this, [this] {
    const CComBox& link = m_controller.Box().Link();
    m_boxMenuConnect->setEnabled(link.IsConfigured() && !link.IsActive());
    m_boxMenuDisconnect->setEnabled(link.IsConfigured() && link.IsActive());
  });

  QMenu* korvan = menuBar()->addMenu(tr("&Korvan-Pro"));
  korvan->addAction(tr("&Direct connection on or off"), QKeySequence(Qt::Key_F6), this,
                    [this] { m_controller.DirectToggle(!m_controller.DirectToggleOn()); });

  QMenu* detections = menuBar()->addMenu(tr("&Detections"));
  detections->addAction(tr("E&xport all detections"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                        &CMainWindow::CommandExportAll);
  detections->addAction(tr("&Forget all detections..."), this, &CMainWindow::CommandForgetAll);
  detections->addAction(tr("&Insert a detection..."), QKeySequence(Qt::CTRL | Qt::Key_I), this,
                        &CMainWindow::CommandInsertDetection);
  detections->addSeparator();
  detections->addAction(tr("Clear the &detections pane"), this,
                        &CMainWindow::CommandClearDetections);
  detections->addAction(tr("Clear the &results pane"), this, &CMainWindow::CommandClearSummary);
  detections->addAction(tr("Clear the &log pane"), this, &CMainWindow::CommandClearLog);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(QString::fromUtf8("&A propos de Lumetra..."), this, &CMainWindow::ShowAbout);
}

// Null for an id that was never registered.
QPushButton* CMainWindow::CommandButton(int id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? nullptr : it->second;
}

void CMainWindow::Refresh() {
  const CSettingsValues& s = AppSettings();
  {
    // Blocks toggled while the checks are set from settings, so no setting is written back to the
    // controller.
    const QSignalBlocker a(m_logDetections);
    const QSignalBlocker b(m_scrollDetections);
    m_logDetections->setChecked(s.BLogDetections != 0);
    m_scrollDetections->setChecked(s.BScrollDetections != 0);
    const int index = LogLevelChoiceIndex(CurrentLogLevel());
    m_levelList->setCurrentIndex(index >= 0 ? index : 1);  // the second item when none matches
  }
  m_days->setText(Q(m_controller.DayIndicator()));
  RefreshBoxState();
  RefreshDirectState();
  RefreshCounter();
  RefreshRunner();
  // Every pane is redrawn directly, bypassing the dirty bits and the timer.
  for (int pane = 0; pane < 3; ++pane) OnPaneChanged(pane);
}

void CMainWindow::RefreshBoxState() {
  const CBoxStateView state = m_controller.ShowBoxState();
  m_boxState->setIcon(StateIcon(state.image));
  m_boxState->setToolTip(Q(state.tooltip));
  m_boxState->setAccessibleDescription(Q(state.tooltip));
  // The check is set from the controller without firing clicked.
  const QSignalBlocker blocker(m_connectToggle);
  m_connectToggle->setChecked(m_controller.ConnectToggleOn());
}

void CMainWindow::RefreshDirectState() {
  m_directToggle->setIcon(StateIcon(m_controller.DirectImage()));
  const QSignalBlocker blocker(m_directToggle);
  m_directToggle->setChecked(m_controller.DirectToggleOn());
}

void CMainWindow::RefreshCounter() {
  const CDetectionCounterState& counter = m_controller.CounterState();
  m_counter->setText(Q(counter.text));
  // Both ids are registered in MakeBottomRow, so the lookups are non-null here.
  CommandButton(kCmdExportAll)->setEnabled(counter.exportEnabled);
  CommandButton(kCmdForgetAll)->setEnabled(counter.clearEnabled);
}

void CMainWindow::RefreshRunner() {
  const CRunnerInfo& info = m_controller.RunnerInfo();
  m_runner->setText(Q(info.runner));
  m_time->setText(Q(info.time));
  m_rank->setText(Q(info.rank));
}

void CMainWindow::OnPaneChanged(int pane) {
  switch (static_cast<EPane>(pane)) {
    case EPane::kDetections:
      m_detectionRows->Refresh();
      // The delegate's drawing changes without any new row, so the viewport is repainted.
      m_detectionsView->viewport()->update();  // marks of removed detections
      if (AppSettings().BScrollDetections != 0) FollowPane(EPane::kDetections);
      break;
    case EPane::kSummary:
      m_summaryRows->Refresh();
      // The results and log panes always follow their TopLine.
      FollowPane(EPane::kSummary);
      break;
    case EPane::kLog:
      m_logRows->Refresh();
      FollowPane(EPane::kLog);
      break;
  }
}

void CMainWindow::FollowPane(EPane pane) {
  // While set, the valueChanged handler ignores the resulting scroll, so a move made here is never
  // written back as the operator's top line.
  m_followingScroll = true;
  switch (pane) {
    case EPane::kDetections:
      // TopLine is narrowed to int for the scroll bar.
      m_detectionsView->verticalScrollBar()->setValue(
          static_cast<int>(m_controller.DetectionsPane().TopLine()));
      break;
    case EPane::kSummary:
      m_summaryView->verticalScrollBar()->setValue(
          static_cast<int>(m_controller.SummaryPane().TopLine()));
      break;
    case EPane::kLog:
      m_logView->verticalScrollBar()->setValue(static_cast<int>(m_controller.LogPane().TopLine()));
      break;
  }
  m_followingScroll = false;
}

void CMainWindow::OnNotice(const QString& text) {
  // Shown on the connect button, where the operator looks.
  QToolTip::showText(
      m_connectToggle->mapToGlobal(QPoint(m_connectToggle->width() / 2, m_connectToggle->height())),
      text, m_connectToggle, {}, kBalloonMilliseconds);
  // The status bar keeps the text for 15 seconds, longer than the 4-second tooltip.
  statusBar()->showMessage(text, 15000);
}

void CMainWindow::ShowBalloon(const QString& text) {
  // Kept in m_lastBalloon as well as shown.
  m_lastBalloon = text;
  // Anchored two thirds across and halfway down the direct toggle, in global coordinates.
  const QPoint at(m_directToggle->width() * 2 / 3, m_directToggle->height() / 2);
  // The text is HTML-escaped, so only the bold heading and line break are read as markup.
  QToolTip::showText(m_directToggle->mapToGlobal(at),
                     QStringLiteral("<b>Attention</b><br>%1").arg(text.toHtmlEscaped()),
                     m_directToggle, {}, kBalloonMilliseconds);
}

void CMainWindow::OnDetectionsContextMenu(const QPoint& position) {
  std::vector<std::size_t> lines;
  // The selected row numbers are sorted ascending before they go to the controller.
  for (const QModelIndex& index : m_detectionsView->selectionModel()->selectedRows()) {
    lines.push_back(static_cast<std::size_t>(index.row()));
  }
  std::sort(lines.begin(), lines.end());
  // Five pixels to the right of the click point.
  const QPoint at = m_detectionsView->viewport()->mapToGlobal(position) + QPoint(5, 0);
  // The controller builds the entries and calls back to show the menu; any result but the two
  // actions, including a dismissed menu or the cancel entry, maps to kCancel.
  m_controller.RemoveOrRestore(lines, [this, at](const CRemoveRestoreMenu& entries) {
    QMenu menu(this);
    QAction* remove = menu.addAction(Q(entries.remove.text));
    remove->setEnabled(entries.remove.enabled);
    QAction* restore = menu.addAction(Q(entries.restore.text));
    restore->setEnabled(entries.restore.enabled);
    menu.addSeparator();
    menu.addAction(Q(entries.cancel.text));
    QAction* chosen = menu.exec(at);
    if (chosen == remove) return ERemoveRestoreChoice::kRemove;
    if (chosen == restore) return ERemoveRestoreChoice::kRestore;
    return ERemoveRestoreChoice::kCancel;
  });
}

// Null when the link is not configured; otherwise the menu is built once and its entries' enabled
// state set on each call.
QMenu* CMainWindow::BoxMenu() {
  const CComBox& link = m_controller.Box().Link();
  if (!link.IsConfigured()) return nullptr;
  if (m_boxMenu == nullptr) {
    m_boxMenu = new QMenu(this);
    QAction* connectEntry = m_boxMenu->addAction(Q(Tr("Connect", "Connexion")));
    connect(connectEntry, &QAction::triggered, this, [this] { m_controller.BoxMenuConnect(); });
    QAction* disconnectEntry = m_boxMenu->addAction(Q(Tr("Disconnect", "Déconnexion")));
    connect(disconnectEntry, &QAction::triggered, this,
            [this] { m_controller.BoxMenuDisconnect(); });
  }
  const bool active = link.IsActive();
  // Indexes 0 and 1 are the connect and disconnect entries, in the order they were added.
  m_boxMenu->actions()[0]->setEnabled(!active);
  m_boxMenu->actions()[1]->setEnabled(active);
  return m_boxMenu;
}

void CMainWindow::OnBoxStateClicked() {
  QMenu* menu = BoxMenu();
  if (menu == nullptr) return;
  // Shown just below and right of the pointer.
  menu->exec(QCursor::pos() + QPoint(4, 5));
}

void CMainWindow::ShowAbout() {
  m_prompts.ShowMessage(std::string("Lumetra\n") + kVersionText, EPromptIcon::kInformation);
}

void CMainWindow::ShowConfiguration() {
  // Blocks a second dialog while one is open and any dialog once the exit sequence has closed the
  // window.
  if (m_configurationOpen || m_closing) return;
  m_configurationOpen = true;
  auto model = std::make_unique<CConfigDialogModel>(m_prompts);
  // The controller fills the model before the dialog is built from it.
  m_controller.BeginConfiguration(*model);
  auto* dialog = new CConfigDialog(std::move(model), m_prompts, this);
  RunDialog(dialog, [this, dialog](bool accepted) {
    m_configurationOpen = false;
    // A cancelled dialog gives the controller null, so nothing of it is applied.
    m_controller.EndConfiguration(accepted ? &dialog->Model() : nullptr);
  });
}

void CMainWindow::CommandInsertDetection() {
  // The controller may refuse, and then no dialog opens.
  if (!m_controller.BeginManualInsertion()) return;
  auto model = std::make_unique<CInsertTimeDialogModel>(m_prompts, m_controller.DetectorIds());
  // The model is opened before the dialog takes ownership of it.
  model->Open();
  auto* dialog = new CInsertTimeDialog(std::move(model), this);
  RunDialog(dialog, [this, dialog](bool accepted) {
    if (accepted) m_controller.FinishManualInsertion(dialog->Model());
  });
}

void CMainWindow::CommandExportAll() {
  m_controller.ExportAll();
}

void CMainWindow::CommandForgetAll() {
  m_controller.ResetList();
}

void CMainWindow::CommandClearLog() {
  m_controller.ClearLogPaneCommand();
}

void CMainWindow::CommandClearDetections() {
  m_controller.ClearDetectionsPaneCommand();
}

void CMainWindow::CommandClearSummary() {
  m_controller.ClearSummaryPaneCommand();
}

void CMainWindow::BringToFront() {
  LogMessage(100, "+ Window brought to the front by another start");
  // Top-most for a moment, then not, without moving or sizing it.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
}

void CMainWindow::RestorePlacementAndShow() {
  RestoreWindowPlacement(*this, "MainWindow");
}

void CMainWindow::SavePlacement() {
  SaveWindowPlacement(*this, "MainWindow");
}

void CMainWindow::closeEvent(QCloseEvent* event) {
  // Reached again from the ExitFinished handler, which set m_closing before calling close().
  if (m_closing) {
    event->accept();
    return;
  }
  // Ignored so the window stays; whether Ctrl is held at this moment is passed to Exit.
  event->ignore();
  // The window stays until the exit sequence has ended (ExitFinished closes it).
  m_controller.Exit(m_keyboard.CtrlHeld());
}

void CMainWindow::CommandImport() {
  // The import runs through the dialog command helper with this window as parent.
  RunImportCommand(this, m_controller, m_prompts);
}

void CMainWindow::CommandExportLines() {
  RunExportLinesCommand(this, m_prompts);
}

void CMainWindow::CommandExportDetections() {
  RunExportDetectionsCommand(this, m_prompts);
}
