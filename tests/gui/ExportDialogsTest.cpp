// The two export dialogs, the realignment and the FTP server dialogs, opened from the window and
// driven through their controls; prompts and choosers answered by the test hooks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <filesystem>

#include "DialogFixture.h"
#include "base/Language.h"
#include "export/ExportLinesDialog.h"
#include "gui/FileChooser.h"
#include "gui/dialogs/ExportDetectionsDialog.h"
#include "gui/dialogs/ExportLinesDialog.h"
#include "gui/dialogs/FtpParametersDialog.h"
#include "gui/dialogs/FtpServersDialog.h"
#include "gui/dialogs/ImportDialog.h"
#include "gui/dialogs/RealignDialog.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds one detection at 10:00:00 plus the given seconds. For example, 65 gives 36065 s, which is
// 10:01:05. The same CChrono goes in both time arguments, and the bib is passed as its decimal
// string.
void Record(const std::string& detector, int bib, int seconds) {
  const CChrono at(10 * 3600 + seconds, 0);
  RecordDetection(std::to_string(bib), detector, at, at);
}

// Two detectors: at "1" bibs 7 and 8 pass twice (a minute apart), at "2" bib 7 once.
void RecordRace() {
  // Detector "1" gets four reads at 10:00:00, 10:00:05, 10:01:00 and 10:01:05. A 30-second delta
  // splits them into two passages: the reads at 0 s and 5 s, then the reads at 60 s and 65 s. The
  // lines tests read these back as "2" files and "4" reads for that detector.
  Record("1", 7, 0);
  Record("1", 8, 5);
  Record("1", 7, 60);
  Record("1", 8, 65);
  // Detector "2" has a single read of bib 7 at 10:00:30, so it makes one passage. The realignment
  // test selects this row.
  Record("2", 7, 30);
}

// Drains the prompts shown since the last call. Each expectation therefore sees only the messages
// raised after the previous drain, not those of earlier steps.
std::vector<std::string> Shown() {
  return CWidgetPrompts::TakeShown();
}

// Every test starts with the main window open and the five detections of RecordRace already
// recorded.
class ExportDialogsTest : public DialogTest {
 protected:
  // "Filtrer" computes off the main thread; this returns once the rows are shown.
  template <typename D>
  static void Filter(D& dialog) {
    // The click only starts the computation. Rows appear once the result comes back through the
    // event loop.
    dialog.Button("Filtrer")->click();
    // Without this pump, the row assertions that follow would read the empty list. The test fails
    // if Busy() has not cleared within PumpUntil's limit.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Busy(); }));
  }

  // Order matters here. The base fixture clears queued scripts, then the window is opened, and
  // only then are detections recorded, so each dialog opened later finds all five.
  void SetUp() override {
    DialogTest::SetUp();
    OpenWindow();
    RecordRace();
  }
  // A path under the test data folder that nothing creates in advance. Tests that refuse to export
  // can check that it still does not exist.
  std::string m_out = m_data.File("out");
};

TEST_F(ExportDialogsTest, LinesDialogShowsItsControlsAndStoresItsFieldsOnClose) {
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    QTreeWidget* list = dialog.List();
    EXPECT_EQ(list->topLevelItemCount(), 0);  // empty until the first "Filtrer"
    ASSERT_EQ(list->columnCount(), 6);
    EXPECT_EQ(list->headerItem()->text(5), "Handicap");
    std::vector<std::string> radios;
    for (QAbstractButton* radio : dialog.Kinds()->buttons()) radios.push_back(S(radio->text()));
    EXPECT_THAT(radios,
                ElementsAre("Heure de détection", "Temps de passage", "Temps au format Logica"));
    EXPECT_FALSE(dialog.Kinds()->button(0)->isEnabled());
    EXPECT_FALSE(dialog.Button("Exporter maintenant")->isEnabled());
    EXPECT_THAT(S(dialog.Button("Reset handicap")->toolTip()),
                HasSubstr(Tr("Reset handicap", "Remise à 0 du handicap")));

    // A 30-second delta joins reads less than 30 s apart into one passage.
    Type(dialog.DeltaEdit(), "00:00:30");
    Filter(dialog);
    // One row per detector. Row 0 is detector "1" with two passages made of four reads.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "2");  // two passages: two files
    EXPECT_EQ(list->topLevelItem(0)->text(2), "4");
    // Three files: the two passages of detector 1 plus the one of detector 2.
    EXPECT_EQ(dialog.DataLabel()->text(), "3 fichiers de détections - Heures de détections");
    // Shows "..." while no row is selected. Selecting detector 2's row shows its stored handicap,
    // which is zero because none has been set.
    EXPECT_EQ(dialog.HandicapLabel()->text(), "...");
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.HandicapLabel()->text(), "00:00:00.00");
    EXPECT_TRUE(dialog.Button("Recalage")->isEnabled());
    // The columns share the list's width in 32nds.
    const int width = list->viewport()->width();
    // Column 3 gets 8 of the 32 shares, less one pixel. For example, a 640-pixel viewport gives
    // 640 * 8 / 32 - 1 = 159.
    EXPECT_EQ(list->columnWidth(3), width * 8 / 32 - 1);
    // The third radio switches both the data label and the time column to the Logica format.
    dialog.Kinds()->button(2)->click();
    EXPECT_EQ(dialog.DataLabel()->text(), "3 fichiers de détections - Temps format LOGICA");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "100000");
    Type(dialog.FolderEdit(), QString::fromStdString(m_out));
    Type(dialog.NameEdit(), "course");
    dialog.ZipBox()->setChecked(true);
    Grab(dialog, "export-lines");
    // The fields are written to the settings only on close, which the reads after Press check.
    dialog.Button("Fermer")->click();
  });
  // Press clicks the window command. The queued script runs while the dialog is shown, and
  // afterwards no queued script may remain.
  Press(kCmdExportLines);
  EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "Delta", ""), "00:00:30");
  EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "ExportPath", ""), m_out);
  EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "GenericFilename", ""), "course");
  // The ticked zip box is stored as 1. DisplayDetectionType holds the index of the radio clicked
  // last, here 2.
  EXPECT_EQ(ReadIntSetting("ExportDetectionLines", "BZip", 0), 1);
  EXPECT_EQ(ReadIntSetting("ExportDetectionLines", "DisplayDetectionType", 0), 2);
}

TEST_F(ExportDialogsTest, LinesExportRefusesBadInputInOrder) {
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    // "abc" does not read as a time. The filter is refused with kInvalidDeltaMessage and no row is
    // computed.
    Type(dialog.DeltaEdit(), "abc");
    Filter(dialog);
    EXPECT_THAT(Shown(), ElementsAre(kInvalidDeltaMessage));
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    // Single-digit fields are accepted, so the filter runs and rows exist for the export checks
    // below.
    Type(dialog.DeltaEdit(), "0:0:30");
    Filter(dialog);
    // A name of blanks counts as missing, just like the empty folder.
    Type(dialog.NameEdit(), "   ");
    Type(dialog.FolderEdit(), "");
    // Each click stops at the first failing check and shows one message. The four clicks below
    // yield the messages in the order name, folder, FTP, delta.
    dialog.Button("Exporter maintenant")->click();
    Type(dialog.NameEdit(), "export");
    dialog.Button("Exporter maintenant")->click();
    Type(dialog.FolderEdit(), QString::fromStdString(m_out));
    // Ticking FTP with no server chosen opens the server list at once; cancelled here.
    Expect<CFtpServersDialog>(
        [](CFtpServersDialog& servers) { servers.Button(EFtpServersControl::kCancel)->click(); });
    // Ticking FTP runs the server script queued just above. The cancel leaves no server chosen, so
    // the next export click reports the missing FTP settings.
    dialog.FtpBox()->setChecked(true);
    dialog.Button("Exporter maintenant")->click();
    Type(dialog.DeltaEdit(), "");
    dialog.Button("Exporter maintenant")->click();
    EXPECT_THAT(Shown(),
                ElementsAre(Tr("Destination filename mandatory!", "Nom de fichier obligatoire !"),
                            Tr("Destination folder mandatory!", "Nom de répertoire obligatoire !"),
                            Tr("No FTP settings defined!", "Paramètres FTP non définis !"),
                            kInvalidDeltaMessage));
    // None of the refused clicks started an export task.
    EXPECT_EQ(RunningTasks(), 0);
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportLines);
  // Since every export was refused, the output folder was never created.
  EXPECT_FALSE(std::filesystem::exists(m_out));
}

TEST_F(ExportDialogsTest, LinesExportRunsOffTheMainThreadAndSummarises) {
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    Type(dialog.DeltaEdit(), "00:00:30");
    Filter(dialog);
    Type(dialog.FolderEdit(), QString::fromStdString(m_out));
    // Leading and trailing blanks are stripped when the export checks run, before the files are
    // named.
    Type(dialog.NameEdit(), "  race ");
    dialog.Button("Exporter maintenant")->click();
    EXPECT_EQ(dialog.NameEdit()->text(), "race");  // trimmed by the checks
    // The dialog stays open under its progress window until the export has ended; closing
    // it meanwhile is refused.
    dialog.Button("Fermer")->click();
    EXPECT_TRUE(dialog.isVisible());
    // Pumps events until the export task has ended. Its summary prompt is shown only then.
    ASSERT_TRUE(WaitForTasks());
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], HasSubstr("Export de données terminé."));
    // Files are named name-detector-passage. "race-1-2" is the second passage of detector 1, and
    // "race-2-1" holds detector 2's single passage.
    EXPECT_THAT(shown[0], HasSubstr(m_out + "/race-1-2.zid"));
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportLines);
  // Each line starts with tab-separated fields. For detector 2's file these are 1, then detector
  // 2, then bib 7, then 1.
  EXPECT_EQ(ReadWholeFile(m_out + "/race-2-1.zid").substr(0, 8), "1\t2\t7\t1\t");
  EXPECT_TRUE(std::filesystem::exists(m_out + "/race-1-2.zid"));
}

TEST_F(ExportDialogsTest, LinesExportToAFolderThatCannotBeWrittenSaysSo) {
  // A plain file is written where the export expects a folder. The path below it can then never be
  // created, and the write fails.
  WriteWholeFile(m_data.File("plain-file"), "x");
  const std::string blocked = m_data.File("plain-file") + "/sub";
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    Type(dialog.DeltaEdit(), "00:00:30");
    Filter(dialog);
    Type(dialog.FolderEdit(), QString::fromStdString(blocked));
    dialog.Button("Exporter maintenant")->click();
    ASSERT_TRUE(WaitForTasks());
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // The failure summary still names each file the export tried to write. These use the default
    // name "export", since the name field is left untouched.
    EXPECT_THAT(shown[0], HasSubstr("n'ont pas pu être écrits"));
    EXPECT_THAT(shown[0], HasSubstr(blocked + "/export-1-1.zid"));
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportLines);
}

TEST_F(ExportDialogsTest, RealignmentRefusesATimeThatDoesNotReadThenStoresTheHandicap) {
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    Type(dialog.DeltaEdit(), "00:00:30");
    Filter(dialog);
    QTreeWidgetItem* row = dialog.List()->topLevelItem(1);  // detector 2, bib 7 at 10:00:30
    row->setSelected(true);
    Expect<CRealignDialog>([&](CRealignDialog& realign) {
      EXPECT_EQ(realign.windowTitle(), "Recalage de handicap");
      // The realignment dialog opens on the selected row's detection time, 10:00:30.00.
      EXPECT_EQ(realign.findChild<QLabel*>("Detection time")->text(), "10:00:30.00");
      EXPECT_TRUE(realign.findChild<QLabel*>("Bib")->font().bold());
      EXPECT_EQ(realign.PassingTimeEdit()->text(), "10:00:30.00");
      // A passing time that does not read is refused with kInvalidPassingTime, and the dialog
      // stays open for another try.
      Type(realign.PassingTimeEdit(), "ten past");
      realign.findChild<QPushButton*>("OK")->click();
      EXPECT_THAT(Shown(), ElementsAre(CRealignModel::kInvalidPassingTime));
      EXPECT_TRUE(realign.isVisible());  // stays open
      Grab(realign, "realign");
      // Detection time minus passing time gives the handicap: 10:00:30 minus 00:00:30 makes
      // 10:00:00.00.
      Type(realign.PassingTimeEdit(), "00:00:30");
      realign.findChild<QPushButton*>("OK")->click();
      EXPECT_FALSE(realign.isVisible());
    });
    // A double click on a row opens the realignment dialog, which the script queued above drives.
    emit dialog.List()->itemDoubleClicked(row, 0);
    // The handicap is stored per detector, under a key ending in the detector id.
    EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "Handicap-2", ""), "10:00:00.00");
    EXPECT_EQ(dialog.HandicapLabel()->text(), "10:00:00.00");
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(5), "10:00:00.00");

    // Reset asks for confirmation first. The queued "yes" lets it write a zero handicap to both
    // the setting and the label.
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Reset handicap")->click();
    EXPECT_THAT(Shown(), ElementsAre(ResetHandicapQuestion()));
    EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "Handicap-2", ""), "00:00:00.00");
    EXPECT_EQ(dialog.HandicapLabel()->text(), "00:00:00.00");
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportLines);
}

TEST_F(ExportDialogsTest, ServerListRefusesAForbiddenCharacterAndStoresTheTickedServers) {
  Expect<CExportLinesDialog>([&](CExportLinesDialog& dialog) {
    // The label shows the no-server text while no server is ticked.
    EXPECT_EQ(S(dialog.FtpLabel()->text()), Tr(" <No FTP server>", "<Aucun serveur FTP>"));
    Expect<CFtpServersDialog>([&](CFtpServersDialog& servers) {
      EXPECT_FALSE(servers.Button(EFtpServersControl::kAdd)->isVisible());  // compact form
      Grab(servers, "ftp-servers-compact");
      // Kept so the wider form opened next can be compared against this width.
      const int compactWidth = servers.width();
      servers.Button(EFtpServersControl::kToggleForm)->click();
      EXPECT_EQ(servers.Button(EFtpServersControl::kToggleForm)->text(), "<<");
      EXPECT_TRUE(servers.Button(EFtpServersControl::kAdd)->isVisible());
      EXPECT_GT(servers.sizeHint().width(), compactWidth);
      servers.Button(EFtpServersControl::kAdd)->click();
      // OK stays disabled while a server is being edited.
      EXPECT_FALSE(servers.Button(EFtpServersControl::kOk)->isEnabled());
      // Escape while editing cancels the edit, not the dialog.
      QTest::keyClick(&servers, Qt::Key_Escape);
      EXPECT_TRUE(servers.isVisible());
      EXPECT_FALSE(servers.Model().InEditMode());
      servers.Button(EFtpServersControl::kAdd)->click();
      // The label with ';' is refused. The prompt names the Label field, and the dialog stays in
      // edit mode so the entry can be corrected.
      Type(servers.Edit(EFtpServerField::kLabel), "main;site");
      Type(servers.Edit(EFtpServerField::kSite), "127.0.0.1:2121");
      Type(servers.Edit(EFtpServerField::kUser), "timer");
      Type(servers.Edit(EFtpServerField::kPassword), "secret");
      servers.Button(EFtpServersControl::kValidateEdit)->click();
      const std::vector<std::string> refused = Shown();
      ASSERT_EQ(refused.size(), 1u);
      EXPECT_THAT(refused[0], HasSubstr("Label"));
      EXPECT_TRUE(servers.Model().InEditMode());
      // Blanks around the label are accepted and stripped, so the list shows "main".
      Type(servers.Edit(EFtpServerField::kLabel), "  main ");
      servers.Button(EFtpServersControl::kValidateEdit)->click();
      EXPECT_TRUE(Shown().empty());
      ASSERT_EQ(servers.List()->count(), 1);
      EXPECT_EQ(servers.List()->item(0)->text(), "main");
      // Only ticked servers are kept as the chosen ones when OK is pressed.
      servers.List()->item(0)->setCheckState(Qt::Checked);
      Grab(servers, "ftp-servers-wide");
      servers.Button(EFtpServersControl::kOk)->click();
    });
    // This button opens the server list, driven by the script queued above. The ticked label then
    // appears in both the label and the FTP box's tooltip.
    dialog.Button("Choose FTP servers")->click();
    EXPECT_EQ(dialog.FtpLabel()->text(), "main");
    EXPECT_THAT(S(dialog.FtpBox()->toolTip()), HasSubstr("main"));
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportLines);
  EXPECT_EQ(ReadTextSetting("ExportDetectionLines", "FtpServersList", ""), "main");
  // One line per server: label, site, user and password, each followed by a tab, with a CRLF at
  // the end.
  EXPECT_EQ(ReadWholeFile(m_data.File("FtpServers.dat")),
            "main\t127.0.0.1:2121\ttimer\tsecret\t\r\n");
}

TEST_F(ExportDialogsTest, DetectionsDialogAsksForTheServerAndExportsTheSelectedPassages) {
  Expect<CExportDetectionsDialog>([&](CExportDetectionsDialog& dialog) {
    // Before any filter, the label counts all five recorded reads.
    EXPECT_EQ(dialog.ListLabel()->text(), "5 détections");
    EXPECT_TRUE(dialog.ListLabel()->font().bold());
    EXPECT_THAT(S(dialog.Button("FTP settings")->toolTip()),
                HasSubstr(Tr("FTP transfer settings", "Paramétrage serveur FTP")));
    // Ticking FTP with no default server opens this dialog at once. The values it receives become
    // the FTP settings.
    Expect<CFtpParametersDialog>([](CFtpParametersDialog& server) {
      EXPECT_EQ(server.windowTitle(), "FTP Server definition");
      // Edits 1 to 3 take the site, user and password. The Site setting read at the end of the
      // test shows where field 1 goes.
      Type(server.Edit(1), "ftp.example.org");
      Type(server.Edit(2), "timer");
      Type(server.Edit(3), "pw");
      EXPECT_EQ(server.Edit(3)->echoMode(), QLineEdit::Password);
      Grab(server, "ftp-parameters");
      server.findChild<QPushButton*>("OK")->click();
    });
    dialog.FtpBox()->setChecked(true);
    EXPECT_THAT(S(dialog.FtpBox()->toolTip()), HasSubstr("ftp.example.org"));
    // Unticking FTP keeps the settings entered above.
    dialog.FtpBox()->setChecked(false);

    // With a 10-second delta, bib 7's reads at 0 s, 30 s and 60 s are three passages. Bib 8 has
    // two (5 s and 65 s). Rows are passage ranks, so the list has three.
    Type(dialog.DeltaEdit(), "00:00:10");
    Filter(dialog);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);  // bib 7 passes three times
    EXPECT_EQ(dialog.ListLabel()->text(),
              "5 Détections, 2 Coureurs. Nombre maximum de passages : 3");
    // Export stays disabled until a passage row is selected.
    EXPECT_FALSE(dialog.Button("Exporter")->isEnabled());
    // Row 2 is the third passage, which only bib 7 has: its read at detector 1 at 10:01:00. It is
    // written to export-3.zid.
    dialog.List()->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(dialog.DataLabel()->text(), "1 fichier de détection - Heures de détections");
    Type(dialog.FolderEdit(), QString::fromStdString(m_out));
    Grab(dialog, "export-detections");
    dialog.Button("Exporter")->click();
    ASSERT_TRUE(WaitForTasks());
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], HasSubstr(m_out + "/export-3.zid"));
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportDetections);
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Site", ""), "ftp.example.org");
  EXPECT_EQ(ReadWholeFile(m_out + "/export-3.zid").substr(0, 8), "1\t1\t7\t1\t");
  // Passages that were not selected get no file.
  EXPECT_FALSE(std::filesystem::exists(m_out + "/export-1.zid"));
  // This dialog keeps its fields under its own settings group, separate from the lines dialog.
  EXPECT_EQ(ReadTextSetting("ExportDetections", "Delta", ""), "00:00:10");
}

TEST_F(ExportDialogsTest, DetectionsExportRefusesBadInputInOrder) {
  Expect<CExportDetectionsDialog>([&](CExportDetectionsDialog& dialog) {
    // Text that is not a time is refused before any row is computed.
    Type(dialog.DeltaEdit(), "1 minute");
    Filter(dialog);
    EXPECT_THAT(Shown(), ElementsAre(kInvalidDeltaMessage));
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    Type(dialog.DeltaEdit(), "00:00:10");
    Filter(dialog);
    dialog.List()->topLevelItem(0)->setSelected(true);
    Type(dialog.NameEdit(), "");
    // A folder of one blank counts as missing, just like an empty name.
    Type(dialog.FolderEdit(), " ");
    dialog.Button("Exporter")->click();
    Type(dialog.NameEdit(), "race");
    dialog.Button("Exporter")->click();
    Type(dialog.FolderEdit(), QString::fromStdString(m_out));
    // Ticking FTP with no default server opens its dialog at once; cancelled here.
    Expect<CFtpParametersDialog>(
        [](CFtpParametersDialog& server) { server.findChild<QPushButton*>("Cancel")->click(); });
    // Cancelling the parameters dialog leaves no FTP settings, so the third export click is
    // refused for them.
    dialog.FtpBox()->setChecked(true);
    dialog.Button("Exporter")->click();
    EXPECT_THAT(Shown(),
                ElementsAre(Tr("Destination filename mandatory!", "Nom de fichier obligatoire !"),
                            Tr("Destination folder mandatory!", "Nom de répertoire obligatoire !"),
                            Tr("No FTP settings defined!", "Paramètres FTP non définis !")));
    // All three clicks were refused before an export task could start.
    EXPECT_EQ(RunningTasks(), 0);
    dialog.Button("Fermer")->click();
  });
  Press(kCmdExportDetections);
  EXPECT_FALSE(std::filesystem::exists(m_out));
  // The cancelled parameters dialog wrote no site.
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Site", ""), "");
}

// Every control of every dialog can be found by a screen reader (and by the tests).
TEST_F(ExportDialogsTest, EveryDialogControlHasAnAccessibleName) {
  // Each dialog is built directly and never shown. The server dialog gets an empty list, the
  // import dialog nullptr, and the realignment dialog a model for bib "7" at 36000 s (10:00:00).
  CWidgetPrompts& prompts = m_widgetPrompts;
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.push_back(std::make_unique<CExportLinesDialog>(m_window.get(), prompts));
  dialogs.push_back(std::make_unique<CExportDetectionsDialog>(m_window.get(), prompts));
  dialogs.push_back(
      std::make_unique<CFtpServersDialog>(m_window.get(), prompts, std::vector<std::string>{}));
  dialogs.push_back(std::make_unique<CFtpParametersDialog>(m_window.get()));
  dialogs.push_back(std::make_unique<CImportDialog>(m_window.get(), prompts, nullptr));
  CRealignModel realign("7", 1, CChrono(36000, 0), CChrono());
  dialogs.push_back(std::make_unique<CRealignDialog>(m_window.get(), realign, prompts));
  for (auto& dialog : dialogs) {
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
      // Only widgets a user can act on are checked: buttons, combo boxes, line edits, spin boxes
      // and item views.
      const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                           qobject_cast<QComboBox*>(widget) != nullptr ||
                           qobject_cast<QLineEdit*>(widget) != nullptr ||
                           qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                           qobject_cast<QAbstractItemView*>(widget) != nullptr;
      // The edit inside a spin box or date picker and a list's header are named by their owner.
      const bool inner = qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
                         qobject_cast<QAbstractItemView*>(widget->parentWidget()) != nullptr;
      // Skips plain widgets and any widget whose parent is a spin box or item view.
      if (!control || inner) continue;
      // The failure message names the dialog, the widget class and the object name, so the unnamed
      // control can be found.
      EXPECT_FALSE(widget->accessibleName().isEmpty())
          << dialog->objectName().toStdString() << ": " << widget->metaObject()->className() << " "
          << widget->objectName().toStdString();
    }
  }
}

}  // namespace
