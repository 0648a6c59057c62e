// The window's wiring under the offscreen platform: what each control does to the controller,
// and what the window shows of the controller's state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <map>

#include "MainWindowFixture.h"
#include "app/WindowIds.h"
#include "base/Sounds.h"
#include "detections/RecordedList.h"
#include "racelink/DirectConnection.h"
#include "support/LogLines.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Builds a moment at 10:00:00 plus the given seconds, with zero milliseconds. For example,
// Moment(2) is 10:00:02.00.
CChrono Moment(int seconds) {
  return CChrono(10 * 3600 + seconds, 0);
}

// Records a finish detection for the bib, with the same moment passed for both times. Bib 7 at
// second 1 comes out of the export below as 10:00:01.00.
void Record(int bib, int seconds) {
  RecordDetection(std::to_string(bib), "Finish", Moment(seconds), Moment(seconds));
}

TEST_F(MainWindowTest, OpensWithItsStateShown) {
  CMainWindow& window = OpenWindow();
  // With nothing recorded, the counter shows its empty wording and both whole-list commands stay
  // disabled until a refresh finds detections.
  EXPECT_EQ(window.CounterText()->text(), "No recorded detection");
  EXPECT_FALSE(window.CommandButton(kCmdExportAll)->isEnabled());
  EXPECT_FALSE(window.CommandButton(kCmdForgetAll)->isEnabled());
  EXPECT_EQ(window.LevelList()->currentText(), " 50   [Medium]");
  EXPECT_EQ(window.BoxStateButton()->toolTip(), "Box undefined");
  EXPECT_TRUE(window.LogDetectionsBox()->isChecked());
  EXPECT_TRUE(window.ScrollDetectionsBox()->isChecked());
  // The log pane shows the opening lines of the log.
  EXPECT_GE(window.LogView()->model()->rowCount(), 2);
  // Only when the environment variable is set is a picture of the opened window saved to the path
  // it holds. The test's result does not depend on it.
  if (const char* shot = std::getenv("LUMETRA_SCREENSHOT")) window.grab().save(shot);
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
  CMainWindow& window = OpenWindow();
  std::vector<QString> unnamed;
  // Every descendant widget is scanned, but only buttons, combo boxes, line edits and item views
  // count as controls.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                         qobject_cast<QComboBox*>(widget) != nullptr ||
                         qobject_cast<QLineEdit*>(widget) != nullptr ||
                         qobject_cast<QAbstractItemView*>(widget) != nullptr;
    // Hidden controls are skipped, since isVisibleTo reports false for them even when they would
    // be visible if shown.
    if (!control || !widget->isVisibleTo(&window)) continue;
    if (widget->accessibleName().isEmpty()) unnamed.push_back(widget->metaObject()->className());
  }
  // The failure message gives only the count. The collected class names are there to inspect under
  // a debugger.
  EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " controls without a name";
}

// The three clear commands: each empties its pane, forgets the spoken name and plays 134.
// Two controls on the same Alt key leave the operator cycling between them; the menu bar's
// titles share the keys with the window's own controls.
TEST_F(MainWindowTest, EveryAltKeyReachesOneControl) {
  CMainWindow& window = OpenWindow();
  // Maps each mnemonic key to every text that claims it, so a duplicate shows up as a list with
  // more than one entry.
  std::map<QChar, QStringList> owners;
  const auto note = [&](const QString& text) {
    // The character after the first '&' is the key. It is lowercased, so "&Log" and "&list"
    // collide. A trailing '&' with nothing after it is ignored.
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at >= 0 && at + 1 < text.size()) owners[text.at(at + 1).toLower()] << text;
  };
  // Menu titles, visible buttons and labels that have a buddy all share one map, because Alt on
  // any of them competes for the same key.
  for (QAction* title : window.menuBar()->actions()) note(title->text());
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&window)) note(button->text());
  }
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr && label->isVisibleTo(&window)) note(label->text());
  }
  // Without this check, a window with no mnemonics at all would pass the loop below vacuously.
  ASSERT_FALSE(owners.empty());
  for (const auto& [key, texts] : owners) {
    EXPECT_EQ(texts.size(), 1) << "Alt+" << QString(key).toStdString() << ": "
                               << texts.join(", ").toStdString();
  }
}

TEST_F(MainWindowTest, ClearCommandsEmptyTheirPaneWithTheAlertSound) {
  // Each case pairs a command id with a reader of its pane's line count, so one loop drives all
  // three clear commands.
  struct CCase {
    int id;
    std::function<std::size_t(CMainController&)> lines;
  };
  const std::vector<CCase> cases = {
      {kCmdClearLog, [](CMainController& c) { return c.LogPane().LineCount(); }},
      {kCmdClearDetections, [](CMainController& c) { return c.DetectionsPane().LineCount(); }},
      {kCmdClearSummary, [](CMainController& c) { return c.SummaryPane().LineCount(); }},
  };
  CMainWindow& window = OpenWindow();
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.id);
    // All three panes are refilled at the start of every pass, so each command finds its pane
    // non-empty even after an earlier case cleared it.
    AddDetectionLine(m_controller->DetectionsPane(), "[1:1 1]\t# 7", nullptr, Moment(1));
    AddSummaryEntry(m_controller->SummaryPane(), CSummaryItem{"A B", 7, "01:00:00", ".", "1st", 0});
    LogMessage(0, "a line");
    ASSERT_GT(c.lines(*m_controller), 0u);
    // The sound count is taken before the click, so the checks require exactly one new sound and
    // require it to be the alert.
    const std::size_t sounds = m_sounds.Played().size();
    QTest::mouseClick(window.CommandButton(c.id), Qt::LeftButton);
    EXPECT_EQ(c.lines(*m_controller), 0u);
    ASSERT_EQ(m_sounds.Played().size(), sounds + 1);
    EXPECT_EQ(m_sounds.Played().back(), kSoundAlert);
  }
}

TEST_F(MainWindowTest, DetectionsReachTheCounterAndThePane) {
  CMainWindow& window = OpenWindow();
  // Each detection goes both into the recorded list and into the pane. Bib 100+i is recorded at
  // second i, and the pane line points at the result just recorded.
  for (int i = 0; i < 3; ++i) {
    Record(100 + i, i);
    AddDetectionLine(m_controller->DetectionsPane(), "[1:1 1]\t# " + std::to_string(100 + i),
                     RecordedResults().back(), Moment(i));
  }
  // The counter changes only on a refresh request, and it is asked for here. Events are then
  // pumped until the text reads 3.
  m_controller->RequestCounterRefresh();
  ASSERT_TRUE(PumpUntil([&] { return window.CounterText()->text() == "3 detections recorded"; }));
  EXPECT_TRUE(window.CommandButton(kCmdExportAll)->isEnabled());
  EXPECT_TRUE(window.CommandButton(kCmdForgetAll)->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return window.DetectionsView()->model()->rowCount() == 3; }));
  // Row 2 is the last line added, bib 102. Only its ending is compared, so any prefix the pane
  // puts in front of the line is allowed.
  EXPECT_THAT(window.DetectionsView()->model()->index(2, 0).data().toString().toStdString(),
              ::testing::EndsWith("[1:1 1]\t# 102"));
}

TEST_F(MainWindowTest, ExportAllWritesTheFileAndForgetAllAsksFirst) {
  // The export path is set before the window opens.
  AppSettings().GTSenseExportFile.Set(m_data.File("all.zid"));
  CMainWindow& window = OpenWindow();
  Record(7, 1);
  Record(8, 2);
  m_controller->RequestCounterRefresh();
  ASSERT_TRUE(PumpUntil([&] { return window.CommandButton(kCmdExportAll)->isEnabled(); }));
  QTest::mouseClick(window.CommandButton(kCmdExportAll), Qt::LeftButton);
  // Each exported line is tab-separated and ends in CRLF: a running number, the detector name, the
  // bib, 1, the time with hundredths, and 1.
  EXPECT_EQ(ReadWholeFile(m_data.File("all.zid")),
            "1\tFinish\t7\t1\t10:00:01.00\t1\r\n2\tFinish\t8\t1\t10:00:02.00\t1\r\n");

  // Earlier prompts are discarded, so the next check sees only the forget command's question.
  CWidgetPrompts::TakeShown();
  // Answers are used in queue order. Declining the question leaves both results recorded.
  CWidgetPrompts::QueueAnswer(false);
  QTest::mouseClick(window.CommandButton(kCmdForgetAll), Qt::LeftButton);
  EXPECT_THAT(CWidgetPrompts::TakeShown(),
              ElementsAre(::testing::StartsWith("Do you really want to clear the list")));
  EXPECT_EQ(ValidResultCount(), 2);  // No changes nothing
  CWidgetPrompts::QueueAnswer(true);
  // A yes empties the list at once. The counter reaches its empty wording only once events are
  // pumped.
  QTest::mouseClick(window.CommandButton(kCmdForgetAll), Qt::LeftButton);
  EXPECT_EQ(ValidResultCount(), 0);
  ASSERT_TRUE(PumpUntil([&] { return window.CounterText()->text() == "No recorded detection"; }));
}

TEST_F(MainWindowTest, ExitWithCtrlHeldAsksNothingAndPlaysNothing) {
  // The exit sound is switched on, so that its absence below is due to the held Ctrl and not to
  // the setting.
  AppSettings().GTSenseBeepWhenQuit = true;
  CMainWindow& window = OpenWindow();
  // Holding Ctrl on the test keyboard makes close skip both the question and the sound.
  m_keyboard.ctrl = true;
  window.close();
  EXPECT_TRUE(CWidgetPrompts::TakeShown().empty());
  EXPECT_THAT(m_sounds.Played(), Not(Contains(kSoundExit)));
  // Exit finishes through events, so the controller's end and the window hiding are both awaited.
  ASSERT_TRUE(PumpUntil([&] { return m_controller->IsExitFinished(); }));
  ASSERT_TRUE(PumpUntil([&] { return !window.isVisible(); }));
}

TEST_F(MainWindowTest, ExitWithoutCtrlAsksAndNoKeepsTheWindow) {
  AppSettings().GTSenseBeepWhenQuit = true;
  CMainWindow& window = OpenWindow();
  // The declined exit question still leaves the exit sound among those played.
  CWidgetPrompts::QueueAnswer(false);
  window.close();
  EXPECT_THAT(CWidgetPrompts::TakeShown(),
              ElementsAre("Do you really want to exit the acquisition module ?"));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundExit));
  // After 200 ms of events, the window must still be shown and the controller must not be exiting.
  PumpFor(200);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(m_controller->IsExiting());
}

TEST_F(MainWindowTest, LevelListFallsBackToItsSecondItemAndSetsTheLevel) {
  // A stored level of 60 matches no entry of the list, so the list falls back to its second item,
  // index 1.
  WriteIntSetting("Settings", "LogWinLevel", 60);
  CMainWindow& window = OpenWindow();
  EXPECT_EQ(window.LevelList()->currentIndex(), 1);
  // setCurrentIndex does not emit activated, so the test emits it itself. The handler then sets
  // the level, stores it and logs the change.
  window.LevelList()->setCurrentIndex(0);
  emit window.LevelList()->activated(0);
  EXPECT_EQ(CurrentLogLevel(), 0);
  EXPECT_EQ(ReadIntSetting("Settings", "LogWinLevel", -1), 0);
  EXPECT_THAT(LogFileMessages(), Contains("+ Log level set to 0"));
}

TEST_F(MainWindowTest, CheckBoxesStoreTheirSettingAtOnce) {
  CMainWindow& window = OpenWindow();
  // Each click stores the new state at once as 0 or 1. The second click on the scroll box checks
  // that the setting goes back to 1.
  QTest::mouseClick(window.LogDetectionsBox(), Qt::LeftButton);
  EXPECT_EQ(ReadIntSetting("Settings", "BLogDetections", -1), 0);
  QTest::mouseClick(window.ScrollDetectionsBox(), Qt::LeftButton);
  EXPECT_EQ(ReadIntSetting("Settings", "BScrollDetections", -1), 0);
  QTest::mouseClick(window.ScrollDetectionsBox(), Qt::LeftButton);
  EXPECT_EQ(ReadIntSetting("Settings", "BScrollDetections", -1), 1);
}

// The box menu: "Connect" greyed while the link is active, "Disconnect" otherwise; no menu
// while no box is configured.
TEST_F(MainWindowTest, BoxMenuGreysWhatCannotBeDone) {
  {
    // No box is configured yet, so the window offers no box menu.
    CMainWindow& window = OpenWindow();
    EXPECT_EQ(window.BoxMenu(), nullptr);
  }
  // The window is destroyed before the controller, as in TearDown, so the next OpenWindow builds
  // both again with the box configured.
  m_window.reset();
  m_controller.reset();
  CLoopbackServer box;
  Configure(box.Port());
  CMainWindow& window = OpenWindow();
  QMenu* menu = window.BoxMenu();
  ASSERT_NE(menu, nullptr);
  // Before connecting, entry 0 is enabled and entry 1 is greyed. Once the server accepts and the
  // link reports itself connected, the two swap.
  EXPECT_TRUE(menu->actions()[0]->isEnabled());
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  m_controller->BoxMenuConnect();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return m_controller->Box().IsConnected(); }));
  // The menu is fetched again after connecting, and only then are its entries checked.
  menu = window.BoxMenu();
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
  EXPECT_TRUE(menu->actions()[1]->isEnabled());
  ASSERT_TRUE(
      PumpUntil([&] { return window.BoxStateButton()->toolTip().endsWith("Box connected"); }));
}

// The right-click menu on the detections pane, over a selection of one valid and one removed
// detection: both entries are offered; over removed ones only, remove is greyed.
TEST_F(MainWindowTest, RightClickMenuOffersWhatTheSelectionAllows) {
  CMainWindow& window = OpenWindow();
  for (int i = 0; i < 2; ++i) {
    Record(200 + i, i);
    AddDetectionLine(m_controller->DetectionsPane(), "[1:1 1]\t# x", RecordedResults().back(),
                     Moment(i));
  }
  // The second result is marked removed after its pane line exists. Row 0 is then a valid
  // detection and row 1 a removed one.
  RecordedResults()[1]->valid = 0;
  ASSERT_TRUE(PumpUntil([&] { return window.DetectionsView()->model()->rowCount() == 2; }));
  QTreeView* view = window.DetectionsView();

  // Selects the given rows, then requests the context menu.
  const auto menuFor = [&](const std::vector<int>& rows) {
    view->clearSelection();
    for (int row : rows) {
      view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
    }
    std::vector<bool> enabled;
    // The single-shot timer is armed before the request. It records the enabled state of each
    // entry that is not a separator, then closes the popup.
    QTimer::singleShot(50, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (popup == nullptr) return;
      for (QAction* action : popup->actions()) {
        if (!action->isSeparator()) enabled.push_back(action->isEnabled());
      }
      popup->close();
    });
    emit view->customContextMenuRequested(QPoint(5, 5));
    return enabled;
  };
  // First entry enabled only when a valid detection is selected, second only when a removed one
  // is, third for any selection: {0,1} gives all three, {1} greys the first, {0} greys the second.
  EXPECT_EQ(menuFor({0, 1}), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(menuFor({1}), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(menuFor({0}), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(menuFor({}), std::vector<bool>{});  // nothing selected: no menu
}

class CDirectWindowTest : public MainWindowTest {
 protected:
  // Log level 100 is set both live and in the settings. Host and port point at the fixture's
  // loopback server.
  void SetUp() override {
    MainWindowTest::SetUp();
    SetCurrentLogLevel(100);
    WriteIntSetting("Settings", "LogWinLevel", 100);
    AppSettings().Host.Set("127.0.0.1");
    AppSettings().Port = m_korvan.Port();
    AppSettings().ReconnectSeconds = 15;
  }
  void TearDown() override {
    // The direct connection is stopped before the base tear down destroys the window and the
    // controller.
    StopDirectConnection();
    MainWindowTest::TearDown();
  }
  CLoopbackServer m_korvan;
};

TEST_F(CDirectWindowTest, ALossWithTheToggleOnRaisesTheAlarm) {
  CMainWindow& window = OpenWindow();
  // Clicking the toggle starts the link. The server accepting and the connected state are both
  // awaited before the toggle is checked.
  QTest::mouseClick(window.DirectToggle(), Qt::LeftButton);
  ASSERT_TRUE(m_korvan.Accept());
  ASSERT_TRUE(PumpUntil([] { return IsDirectConnected(); }));
  EXPECT_TRUE(window.DirectToggle()->isChecked());
  // Closing the client from the server side is a loss the operator did not ask for. The toggle
  // unchecks by itself, and the loss and balloon sounds, the balloon text and a log line prefixed
  // with hashes all follow.
  m_korvan.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return !window.DirectToggle()->isChecked(); }));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundDirectLost));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundBalloon));
  EXPECT_EQ(window.LastBalloon(), "Direct connection to Korvan-Pro lost!");
  EXPECT_THAT(LogFileMessages(), Contains("######## Direct connection to Korvan-Pro lost!"));
}

TEST_F(CDirectWindowTest, TheOperatorsSwitchOffIsNoAlarm) {
  CMainWindow& window = OpenWindow();
  QTest::mouseClick(window.DirectToggle(), Qt::LeftButton);
  ASSERT_TRUE(m_korvan.Accept());
  ASSERT_TRUE(PumpUntil([] { return IsDirectConnected(); }));
  // A second click is the operator's own switch-off. Its log line is awaited, then only the alert
  // sound must be among those played, with no loss sound and no balloon.
  QTest::mouseClick(window.DirectToggle(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] {
    const auto messages = LogFileMessages();
    return std::find(messages.begin(), messages.end(), "+ Disconnection from Korvan-Pro...") !=
           messages.end();
  }));
  EXPECT_FALSE(window.DirectToggle()->isChecked());
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundAlert));
  EXPECT_THAT(m_sounds.Played(), Not(Contains(kSoundDirectLost)));
  EXPECT_TRUE(window.LastBalloon().isEmpty());
}

}  // namespace
