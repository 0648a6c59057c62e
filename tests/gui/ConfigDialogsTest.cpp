// The configuration and manual insertion dialogs as the operator meets them from the window:
// timer 22662, commands 1005 and 1018, the fields, OK and Cancel, the choosers and prompts
// answered through their test hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <chrono>

#include "MainWindowFixture.h"
#include "app/WindowIds.h"
#include "base/Folders.h"
#include "base/Sounds.h"
#include "gui/DesktopFolder.h"
#include "gui/FileChooser.h"
#include "gui/dialogs/ConfigAdvancedDialog.h"
#include "gui/dialogs/ConfigDialog.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/InsertTimeDialog.h"
#include "platform/IniFile.h"
#include "racelink/DirectConnection.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Pumps events until the most recently opened dialog is of this type and visible, or until ms runs
// out. It returns whatever the last check found, which is null when no dialog of that type was
// open.
template <typename Dialog>
Dialog* WaitForDialog(int ms = 5000) {
  Dialog* dialog = nullptr;
  PumpUntil(
      [&] {
        dialog = qobject_cast<Dialog*>(LastOpenedDialog());
        return dialog != nullptr && dialog->isVisible();
      },
      ms);
  return dialog;
}

// Types into an edit as the operator does (its edit handlers run).
void Retype(QLineEdit* edit, const QString& text) {
  // The edit is cleared with a key press instead of setText, so its handlers see the clearing as
  // well as each typed character.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Saves a PNG of the widget only when the environment variable names a folder; otherwise it does
// nothing.
void Screenshot(QWidget* widget, const char* name) {
  if (const char* folder = std::getenv("LUMETRA_SCREENSHOT_DIR")) {
    widget->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
  }
}

class ConfigDialogsTest : public MainWindowTest {
 protected:
  // Folder opens are recorded for TakeOpenedFolders, and any chooser request left from earlier is
  // discarded, so each test sees only its own.
  void SetUp() override {
    MainWindowTest::SetUp();
    RecordFolderOpensForTests(true);
    FileChooser::TakeLastAsked();
  }
  void TearDown() override {
    RecordFolderOpensForTests(false);
    // Ends any direct connection a test opened, as the manual insertion test does, before the base
    // fixture closes the window.
    StopDirectConnection();
    MainWindowTest::TearDown();
  }

  // Reads the settings file itself, not the in-memory settings. "<missing>" marks a key that has
  // not been written yet, which the advanced dialog test relies on before OK.
  std::string Setting(const char* section, const char* key) const {
    return CIniFile::Read(SettingsFile(), section, key).value_or("<missing>");
  }
};

// Runs two starts to show that the configuration opens by itself each time, not only the first.
// LastOpenedDialog is null right after the window opens, and the dialog appears between 95 ms and
// 3 s later. Resetting the window and controller lets the second round start afresh.
TEST_F(ConfigDialogsTest, ConfigurationOpensAboutATenthOfASecondAfterTheWindowAtEveryStart) {
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const auto opened = std::chrono::steady_clock::now();
    CMainWindow& window = OpenWindowOnly();
    EXPECT_EQ(LastOpenedDialog(), nullptr);
    auto* dialog = WaitForDialog<CConfigDialog>();
    const auto after = std::chrono::steady_clock::now() - opened;
    ASSERT_NE(dialog, nullptr);
    EXPECT_GE(after, std::chrono::milliseconds(95));
    EXPECT_LT(after, std::chrono::milliseconds(3000));
    EXPECT_EQ(dialog->windowTitle(), "Lumetra Configuration");
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog->CancelButton()->click();
    ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));
    m_window.reset();
    m_controller.reset();
  }
}

// Each OK shows at most one prompt and keeps the dialog open: first the direct port 80, outside
// 1024 to 99999, with focus sent back to that edit, then the COM speed for COM3. With valid
// values, the unchecked beep is stored as "0", and long race choice 1 is stored as one day to add
// and shown as "+24h".
TEST_F(ConfigDialogsTest, OkKeepsTheDialogOpenOnBadInputThenStoresAndAppliesTheBox) {
  CMainWindow& window = OpenWindow();
  EXPECT_EQ(window.BoxStateButton()->toolTip(), "Box undefined");
  AppSettings().GTSenseExportFile.Set(m_data.File("Lumetra.zid"));
  window.CommandButton(kCmdConfiguration)->click();
  auto* dialog = WaitForDialog<CConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  Screenshot(dialog, "config-dialog");
  EXPECT_EQ(dialog->BoxHostEdit()->text(), "");
  EXPECT_TRUE(dialog->BoxHostEdit()->isEnabled());
  EXPECT_EQ(dialog->BoxReconnectList()->count(), 5);
  EXPECT_EQ(dialog->BoxReconnectList()->currentText(), "Try to reconnect for 30 seconds");
  EXPECT_EQ(dialog->LongRacesList()->count(), 4);
  EXPECT_EQ(dialog->LongRacesList()->currentText(), "Use today times");
  EXPECT_EQ(dialog->BoxReconnectList()->toolTipDuration(), 15000);
  EXPECT_THAT(dialog->BoxReconnectList()->toolTip().toStdString(), HasSubstr("Pellion"));

  Retype(dialog->BoxHostEdit(), "COM3");
  Retype(dialog->BoxPortEdit(), "19200");
  Retype(dialog->DirectPortEdit(), "80");
  EXPECT_FALSE(dialog->Model().TopmostTimerRunning());  // editing keeps it on top
  CWidgetPrompts::TakeShown();
  dialog->OkButton()->click();
  EXPECT_THAT(CWidgetPrompts::TakeShown(),
              ElementsAre("Tapez un nombre entier compris entre 1024 et 99999."));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->DirectPortEdit()->hasFocus());
  Retype(dialog->DirectPortEdit(), "9000");
  dialog->OkButton()->click();
  EXPECT_THAT(CWidgetPrompts::TakeShown(), ElementsAre("COM speed should be 9600..."));
  EXPECT_TRUE(dialog->isVisible());
  Retype(dialog->BoxHostEdit(), "127.0.0.1");
  Retype(dialog->BoxPortEdit(), "10500");
  dialog->BeepWhenQuitBox()->setChecked(false);
  dialog->LongRacesList()->setCurrentIndex(1);
  dialog->OkButton()->click();
  EXPECT_THAT(CWidgetPrompts::TakeShown(), IsEmpty());
  ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));

  EXPECT_EQ(Setting("DirectConnection", "Port"), "9000");
  EXPECT_EQ(Setting("IpicoBoxes", "BoxHost0"), "127.0.0.1");
  EXPECT_EQ(Setting("IpicoBoxes", "BoxPort0"), "10500");
  EXPECT_EQ(Setting("Settings", "GTSenseBeepWhenQuit"), "0");
  EXPECT_EQ(Setting("Settings", "GDaysToAdd"), "1");
  EXPECT_THAT(window.BoxStateButton()->toolTip().toStdString(), HasSubstr("Box not connected"));
  EXPECT_EQ(window.DayIndicator()->text(), "+24h");
}

// The topmost timer runs for 7500 ms; restarting it with 1 ms makes it fire at once. Its firing
// removes the stay-on-top flag only when no edit has happened. The dialog stays open and modal
// either way.
TEST_F(ConfigDialogsTest, OnTopUntilItsTimerEndsUnlessTheOperatorEdits) {
  CMainWindow& window = OpenWindow();
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit);
    window.CommandButton(kCmdConfiguration)->click();
    auto* dialog = WaitForDialog<CConfigDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TopmostTimer().interval(), 7500);
    EXPECT_TRUE(dialog->TopmostTimer().isActive());
    if (edit) QTest::keyClicks(dialog->DirectHostEdit(), "x");
    dialog->TopmostTimer().start(1);  // the 7.5 s, shortened
    PumpFor(100);
    EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), edit);
    EXPECT_TRUE(dialog->isVisible());  // still open, still modal
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(LastOpenedDialog(), dialog);
    dialog->CancelButton()->click();
    ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));
  }
}

// After edits and Cancel, neither the in-memory settings nor the file change; the file is compared
// byte for byte with its earlier contents.
TEST_F(ConfigDialogsTest, CancelChangesNothing) {
  CMainWindow& window = OpenWindow();
  const std::string before = ReadWholeFile(SettingsFile());
  window.CommandButton(kCmdConfiguration)->click();
  auto* dialog = WaitForDialog<CConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  Retype(dialog->DirectHostEdit(), "elsewhere");
  dialog->Type2OnlyBox()->setChecked(false);
  dialog->CancelButton()->click();
  ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));
  EXPECT_EQ(AppSettings().Host.Get(), "localhost");
  EXPECT_TRUE(AppSettings().GTSenseType2Only);
  EXPECT_EQ(ReadWholeFile(SettingsFile()), before);
}

// While the box link is connecting, the box fields are disabled but still show the values stored
// by Configure. Connecting is cleared at the end so teardown finds the link idle.
TEST_F(ConfigDialogsTest, BoxFieldsAreDisabledWhileTheBoxLinkIsActive) {
  Configure(10600);
  CMainWindow& window = OpenWindow();
  m_controller->Box().SetConnecting(true);
  window.CommandButton(kCmdConfiguration)->click();
  auto* dialog = WaitForDialog<CConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->BoxHostEdit()->isEnabled());
  EXPECT_FALSE(dialog->BoxPortEdit()->isEnabled());
  EXPECT_EQ(dialog->BoxHostEdit()->text(), "127.0.0.1");
  EXPECT_EQ(dialog->BoxPortEdit()->text(), "10600");
  dialog->CancelButton()->click();
  m_controller->Box().SetConnecting(false);
}

// QueueChoice answers the next chooser. A chosen name without extension gets ".zid" added, giving
// results.zid. An empty choice counts as a cancel that leaves the field alone, while that chooser
// starts at the file just chosen. The reload shows exactly one prompt, containing the table's
// entry count.
TEST_F(ConfigDialogsTest, ExportChooserLogFolderAndReloadButtons) {
  CMainWindow& window = OpenWindow();
  window.CommandButton(kCmdConfiguration)->click();
  auto* dialog = WaitForDialog<CConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  FileChooser::QueueChoice(QString::fromStdString(m_data.File("results")));
  dialog->ExportChooserButton()->click();
  const auto asked = FileChooser::TakeLastAsked();
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->title, "Export file");
  EXPECT_EQ(asked->filter, "Detection file (*.zid)");
  EXPECT_EQ(dialog->ExportFileEdit()->text().toStdString(), m_data.File("results.zid"));
  // The next chooser starts in the folder just used.
  FileChooser::QueueChoice(QString());
  dialog->ExportChooserButton()->click();
  EXPECT_EQ(FileChooser::TakeLastAsked()->start.toStdString(), m_data.File("results.zid"));
  EXPECT_EQ(dialog->ExportFileEdit()->text().toStdString(), m_data.File("results.zid"));

  dialog->LogFolderButton()->click();
  EXPECT_THAT(TakeOpenedFolders(), ElementsAre(QString::fromStdString(LogFolder())));

  CWidgetPrompts::TakeShown();
  dialog->ReloadButton()->click();
  const auto shown = CWidgetPrompts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_THAT(shown[0], HasSubstr("+++ Chip translation table loaded (1 entries)"));

  dialog->OkButton()->click();
  ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));
  EXPECT_EQ(Setting("Settings", "GTSenseExportFile"), m_data.File("results.zid"));
}

// The advanced dialog shows the current 800. Its factory button changes only the dialog's fields,
// and its OK puts the values into the in-memory settings. Nothing reaches the settings file until
// the configuration dialog's own OK.
TEST_F(ConfigDialogsTest, AdvancedDialogRestoresFactoryValuesAndStoresOnOk) {
  AppSettings().GTSenseIgnoreInputMsDelta = 800;
  CMainWindow& window = OpenWindow();
  window.CommandButton(kCmdConfiguration)->click();
  auto* config = WaitForDialog<CConfigDialog>();
  ASSERT_NE(config, nullptr);
  config->AdvancedButton()->click();
  // Opening the advanced dialog stops the configuration dialog's topmost timer, as editing does.
  EXPECT_FALSE(config->Model().TopmostTimerRunning());
  auto* advanced = WaitForDialog<CConfigAdvancedDialog>();
  ASSERT_NE(advanced, nullptr);
  Screenshot(advanced, "config-advanced-dialog");
  EXPECT_EQ(advanced->windowTitle(), QString::fromUtf8("Configuration avancée"));
  EXPECT_EQ(advanced->InputDeltaBox()->value(), 800);
  EXPECT_EQ(advanced->InputDeltaBox()->maximum(), 5000);
  EXPECT_EQ(advanced->OutputDeltaBox()->minimum(), 50);
  EXPECT_EQ(advanced->ReadDeltaBox()->maximum(), 20);
  advanced->FactoryButton()->click();
  EXPECT_EQ(advanced->InputDeltaBox()->value(), 50);
  EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, 800);  // not before OK
  advanced->ReadDeltaBox()->setValue(5);
  advanced->OkButton()->click();
  EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, 50);
  EXPECT_EQ(AppSettings().GTSenseReadMsDelta, 5);
  // The configuration dialog stays; its OK writes the values.
  EXPECT_TRUE(config->isVisible());
  EXPECT_EQ(Setting("Settings", "GTSenseReadMsDelta"), "<missing>");
  config->OkButton()->click();
  ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));
  EXPECT_EQ(Setting("Settings", "GTSenseReadMsDelta"), "5");
  // Puts the read delta back to 1 after the test changed it to 5.
  AppSettings().GTSenseReadMsDelta = 1;
}

// The direct connection goes to a loopback listener. Whatever it sends on opening is read first,
// so that after the insertion only the forwarded command is new. The command carries the same
// fields as the journal line.
TEST_F(ConfigDialogsTest, ManualInsertionIsJournalledShownAndForwarded) {
  CLoopbackServer korvan;
  AppSettings().Port = korvan.Port();
  AppSettings().Host.Set("127.0.0.1");
  Configure(10700);
  CMainWindow& window = OpenWindow();
  m_controller->DirectToggle(true);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(PumpUntil([&] { return m_controller->DirectImage() == kImageDirectOn; }));
  PumpFor(400);  // the opening queries go first
  const std::string opening = korvan.Receive(1 << 20, std::chrono::milliseconds(200));

  window.CommandButton(kCmdInsertDetection)->click();
  auto* dialog = WaitForDialog<CInsertTimeDialog>();
  ASSERT_NE(dialog, nullptr);
  Screenshot(dialog, "insert-time-dialog");
  EXPECT_EQ(dialog->windowTitle(), "Manual bib number input");
  EXPECT_THAT(dialog->CaptionLabel()->text().toStdString(), ::testing::StartsWith("Insert time: "));
  EXPECT_EQ(dialog->DetectorList()->count(), 1);
  EXPECT_EQ(dialog->DetectorList()->currentText(), "1");
  EXPECT_EQ(dialog->CorrectionList()->count(), 4);
  // The correction label is hidden for correction 0 and shows the added time otherwise: index 2
  // gives "+48h".
  EXPECT_FALSE(dialog->CorrectionLabel()->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->BibEdit()->hasFocus());
  dialog->CorrectionList()->setCurrentIndex(2);
  EXPECT_TRUE(dialog->CorrectionLabel()->isVisibleTo(dialog));
  EXPECT_EQ(dialog->CorrectionLabel()->text(), "+48h");
  Screenshot(dialog, "insert-time-dialog-48h");
  dialog->CorrectionList()->setCurrentIndex(0);

  // A bib that is not a number is refused with a prompt and the bib edit is cleared. The dialog
  // stays open for a second try.
  QTest::keyClicks(dialog->BibEdit(), "abc");
  dialog->OkButton()->click();
  EXPECT_THAT(CWidgetPrompts::TakeShown(), ElementsAre("Empty or invalid runner bib!"));
  EXPECT_EQ(dialog->BibEdit()->text(), "");
  QTest::keyClicks(dialog->BibEdit(), "123");
  Retype(dialog->TimeEdit(), "10:15:02.40");
  dialog->OkButton()->click();
  ASSERT_TRUE(PumpUntil([] { return LastOpenedDialog() == nullptr; }));

  // The journal receives one tab-separated, CRLF-ended line with the detector, bib and typed time.
  EXPECT_EQ(Journal(), "1\t1\t123\t1\t10:15:02.40\t1\r\n");
  const std::string forwarded = "AddZidClock(1\t1\t123\t1\t10:15:02.40)\r\n";
  std::string received;
  // Waits until the listener has at least the opening bytes plus the forwarded line, then checks
  // that the data ends with that line.
  ASSERT_TRUE(PumpUntil([&] {
    received = korvan.Receive(opening.size() + forwarded.size(), std::chrono::milliseconds(0));
    return received.size() >= opening.size() + forwarded.size();
  }));
  EXPECT_THAT(received, EndsWith(forwarded));
  ASSERT_TRUE(PumpUntil([&] { return window.DetectionsView()->model()->rowCount() == 1; }));
  // A manual detection is shown with "Man." before its bib. A detection sound plays, and the
  // counter shows one detection.
  EXPECT_THAT(window.DetectionsView()->model()->index(0, 0).data().toString().toStdString(),
              EndsWith("Man.\t# 123"));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundDetection));
  ASSERT_TRUE(PumpUntil([&] { return window.CounterText()->text().contains("1 "); }));
}

// With numbers not sent (chip mode) and no chip table, the command shows a prompt and opens no
// dialog. Sending numbers is set back to 1 afterwards.
TEST_F(ConfigDialogsTest, InsertionWithoutChipTableInChipModeIsRefusedBeforeTheDialog) {
  CMainWindow& window = OpenWindow();
  ClearChipTable();
  AppSettings().GTSenseSendNumbers = 0;
  CWidgetPrompts::TakeShown();
  window.CommandButton(kCmdInsertDetection)->click();
  EXPECT_EQ(LastOpenedDialog(), nullptr);
  EXPECT_THAT(CWidgetPrompts::TakeShown(),
              ElementsAre("No chip translation table has been loaded.\nYou cannot insert times "
                          "manually..."));
  AppSettings().GTSenseSendNumbers = 1;
}

}  // namespace
