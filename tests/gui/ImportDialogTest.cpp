// The import dialog opened by command 1017: its refusals, the search and the merge or save off
// the main thread, the progress window and its stop button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <cstdio>

#include "DialogFixture.h"
#include "base/Language.h"
#include "base/Sounds.h"
#include "gui/FileChooser.h"
#include "gui/dialogs/ImportDialog.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drains the prompts shown since the last call, so each check sees only new messages.
std::vector<std::string> Shown() {
  return CWidgetPrompts::TakeShown();
}

// Copies the info list's lines in display order, so matchers can search them as std::string.
std::vector<std::string> Infos(CImportDialog& dialog) {
  std::vector<std::string> lines;
  for (int i = 0; i < dialog.InfoList()->count(); ++i) {
    lines.push_back(S(dialog.InfoList()->item(i)->text()));
  }
  return lines;
}

class ImportDialogTest : public DialogTest {
 protected:
  // No detections are recorded before the dialog opens, so the recording holds only what an import
  // merges.
  void SetUp() override {
    DialogTest::SetUp();
    OpenWindow();
  }

  // Fills the search fields for 12/06/2026 and searches; returns once the search has ended.
  static void SearchIn(CImportDialog& dialog, const std::string& path,
                       const QString& start = "00:00:00", const QString& end = "23:59:59") {
    // The test files all carry this date, so their reads fall inside the searched day.
    dialog.DateEdit()->setDate(QDate(2026, 6, 12));
    Type(dialog.FileEdit(), QString::fromStdString(path));
    Type(dialog.StartEdit(), start);
    Type(dialog.EndEdit(), end);
    dialog.Button("Rechercher")->click();
    // The search runs off the main thread. The long timeout covers the million-line file.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.Searching(); }, 120000));
  }

  // Writes the bytes to a file in the test data folder and returns its path.
  std::string File(const std::string& name, const std::string& bytes) {
    WriteWholeFile(m_data.File(name), bytes);
    return m_data.File(name);
  }
};

TEST_F(ImportDialogTest, RefusesFieldsInOrderAndOpensItsChoosersWithTheirTitles) {
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    EXPECT_THAT(S(dialog.StartMarkers()->toolTip()),
                HasSubstr(Tr("Use a marker (if any) to init start time",
                             "Utiliser un marqueur (s'il y en a) pour initialiser l'heure de "
                             "début")));
    EXPECT_FALSE(dialog.Button("Importer")->isEnabled());
    // Hidden until a correction is chosen from its list.
    EXPECT_FALSE(dialog.CorrectionLabel()->isVisibleTo(&dialog));
    const std::string missing = m_data.File("nowhere.csv");
    Type(dialog.FileEdit(), QString::fromStdString(missing));
    // The three searches each fail on a different field and stop at the first bad one. Checks run
    // in the order start time, end time, then file.
    Type(dialog.StartEdit(), "quarter past");
    dialog.Button("Rechercher")->click();
    Type(dialog.StartEdit(), "10:00:00");
    Type(dialog.EndEdit(), "");
    dialog.Button("Rechercher")->click();
    Type(dialog.EndEdit(), "11:00:00");
    dialog.Button("Rechercher")->click();
    EXPECT_THAT(Shown(),
                ElementsAre(Tr("Start Time is invalid !", "Heure de début invalide !"),
                            Tr("End Time is invalid !", "Heure de fin invalide !"),
                            std::string(Tr("File to import is empty or does not exist\n",
                                           "Le fichier à importer est vide ou n'existe pas\n")) +
                                missing));
    // No refused search started a task.
    EXPECT_EQ(RunningTasks(), 0);

    // QueueChoice answers the next chooser in place of a real file dialog. TakeLastAsked returns
    // the title and filter the dialog asked with.
    FileChooser::QueueChoice(QString::fromStdString(m_data.File("box.csv")));
    dialog.Button("Choose file")->click();
    auto asked = FileChooser::TakeLastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(S(asked->title), Tr("TimingSense file", "Fichier TimingSense"));
    EXPECT_THAT(S(asked->filter), HasSubstr("(*.csv)"));
    EXPECT_THAT(S(asked->filter), HasSubstr("(*.txt)"));
    EXPECT_EQ(S(dialog.FileEdit()->text()), m_data.File("box.csv"));
    FileChooser::QueueChoice(QString::fromStdString(m_data.File("saved")));
    dialog.Button("Choose output")->click();
    asked = FileChooser::TakeLastAsked();
    ASSERT_TRUE(asked);
    EXPECT_EQ(S(asked->title), Tr("Output detection file", "Fichier de sortie des détections"));
    EXPECT_THAT(S(asked->filter), HasSubstr("(*.zid)"));
    // Cancelling the dialog still stores the folders of both chosen paths, as read below.
    dialog.Button("Cancel")->click();
  });
  Press(kCmdImport);
  // Cancel stores the folders of the two choosers.
  EXPECT_EQ(ReadTextSetting("ImportDetections", "CurrentParseDir", ""), m_data.Path());
  EXPECT_EQ(ReadTextSetting("ImportDetections", "CurrentSaveDir", ""), m_data.Path());
}

TEST_F(ImportDialogTest, AnEmptyFileOrOneOfBadLinesFindsNothing) {
  const std::string empty = File("empty.csv", "");
  // None of these lines reads as a detection, a box frame or a marker.
  const std::string bad = File("bad.csv", "garbage\r\n1;2\r\nGMark-x\r\n");
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    SearchIn(dialog, empty);
    EXPECT_EQ(dialog.CountLabel()->text(), "0");
    EXPECT_THAT(Infos(dialog), Contains(Tr("* No suitable detection found in selected time range",
                                           "* Aucune détection pertinente trouvée dans la "
                                           "période sélectionnée")));
    // With this box ticked, the info list also reports each line that was rejected.
    dialog.findChild<QCheckBox*>("Display all abnormal events")->setChecked(true);
    SearchIn(dialog, bad);
    EXPECT_THAT(Infos(dialog), Contains(std::string(Tr("+ Box fileBox invalid input: garbage",
                                                       "+ Trame boîtier fileBox invalide: "
                                                       "garbage"))));
    // Even with a box picked, both actions stay disabled because nothing was found.
    dialog.BoxList()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.Button("Importer")->isEnabled());
    EXPECT_FALSE(dialog.Button("Sauver dans le fichier")->isEnabled());
    EXPECT_TRUE(Shown().empty());
    dialog.Button("Cancel")->click();
  });
  Press(kCmdImport);
  // The recording is left untouched.
  EXPECT_EQ(ValidResultCount(), 0);
}

TEST_F(ImportDialogTest, ImportMergesIntoTheRecordingAndWarnsOfUnknownChips) {
  // The file holds one marker, two reads of chip 1001 30 ms apart, one read of chip 058002, and a
  // line that is not a detection.
  const std::string box = File("box.csv",
                               "GMark-20260612095500 Start\r\n"
                               "1001;12/06/2026 10:00:00.120;1;2;3;4\r\n"
                               "1001;12/06/2026 10:00:00.150;1;2;3;4\r\n"
                               "058002;12/06/2026 10:00:01.5;1;2;3;4\r\n"
                               "not a detection\r\n");
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    SearchIn(dialog, box, "09:00:00", "11:00:00");
    EXPECT_EQ(dialog.CountLabel()->text(), "2");  // the second read of 1001 is purged
    EXPECT_THAT(m_sounds.Played(), Contains(kSoundBalloon));
    // The marker is offered by both time-span menus.
    QMenu* menu = dialog.StartMarkers()->menu();
    // The menu is filled only when it is about to show, so the signal is emitted before its
    // actions are read.
    emit menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    // The marker line's timestamp and text give "09:55:00 : Start". Triggering it copies that time
    // into the start field.
    EXPECT_EQ(menu->actions()[1]->text(), "09:55:00 : Start");
    menu->actions()[1]->trigger();
    EXPECT_EQ(dialog.StartEdit()->text(), "09:55:00");
    EXPECT_FALSE(dialog.Button("Importer")->isEnabled());  // no box chosen yet
    dialog.BoxList()->setCurrentIndex(1);                  // box 10
    // Correction 1 shows "+24h". Index 0 is restored before the import so the merged times stay
    // unchanged.
    dialog.CorrectionList()->setCurrentIndex(1);
    EXPECT_EQ(dialog.CorrectionLabel()->text(), "+24h");
    dialog.CorrectionList()->setCurrentIndex(0);
    Grab(dialog, "import");
    // Importing asks before merging. The queued "yes" lets the merge start once the script
    // returns.
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Importer")->click();
  });
  Press(kCmdImport);
  // The merge runs off the main thread, so results are read only after the task has ended.
  ASSERT_TRUE(WaitForTasks());
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);  // the merge question, nothing after it
  EXPECT_THAT(shown[0], HasSubstr(Tr("Are you sure you want to proceed?",
                                     "Etes vous certain de vouloir le faire ?")));
  const std::vector<CZidResultPtr> recorded = RecordedResults();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0]->detectorId, "10");
  // Chip 1001 is recorded as bib "123" on box 10.
  EXPECT_EQ(recorded[0]->bib, "123");
  // The unknown chip is kept under its own number.
  EXPECT_EQ(recorded[1]->bib, "058002");
  EXPECT_THAT(recorded[1]->timeText, HasSubstr("10:00:01.00"));
  // Neither journalled nor forwarded.
  EXPECT_EQ(Journal().find("058002"), std::string::npos);
}

TEST_F(ImportDialogTest, SaveAppendsTheExtensionAndWritesJournalLines) {
  const std::string box = File("box.csv", "1001;12/06/2026 10:00:00.120;1;2;3;4\r\n");
  const std::string output = m_data.File("saved");
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    SearchIn(dialog, box);
    // No output file is set yet, so the first save is refused.
    dialog.BoxList()->setCurrentIndex(0);  // box 31
    dialog.Button("Sauver dans le fichier")->click();
    // The message text split in two, as in the dialog's source.
    EXPECT_THAT(Shown(), ElementsAre(Tr("No output file is speci"
                                        "fied...",
                                        "Aucun fichier de sortie n'est spécifié...")));
    Type(dialog.OutputEdit(), QString::fromStdString(output));
    dialog.Button("Sauver dans le fichier")->click();
  });
  Press(kCmdImport);
  ASSERT_TRUE(WaitForTasks());
  // ".zid" is appended to the output name. Each saved line is tab-separated: 1, box 31, bib 123,
  // 1, the time, 1, followed by CRLF.
  EXPECT_EQ(ReadWholeFile(output + ".zid"), "1\t31\t123\t1\t10:00:00.12\t1\r\n");
  // Saving writes only the file and merges nothing into the recording.
  EXPECT_EQ(ValidResultCount(), 0);
}

// A million lines: the stop button ends the merge between two detections; everything before the
// stop is in the recording, in order, and nothing after it.
TEST_F(ImportDialogTest, StoppingAMillionLineImportKeepsWhatWasMergedBeforeTheStop) {
  constexpr int kLines = 1'000'000;
  const std::string path = m_data.File("million.csv");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < kLines; ++i) {
      // For example, i = 1000 gives 28,800,000 + 10,000 ms, written as 08:00:10.000.
      const int ms = 8 * 3600 * 1000 + i * 10;  // one read every 10 ms from 08:00
      // Chips cycle through 5000 to 9999, so a chip repeats only every 5000 reads, which is 50 s
      // apart.
      std::fprintf(file, "%d;12/06/2026 %02d:%02d:%02d.%03d;1;2;3;4\r\n", 5000 + i % 5000,
                   ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    }
    std::fclose(file);
  }
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    SearchIn(dialog, path);
    // Every line is found: repeats of a chip are 50 s apart, so none is purged.
    ASSERT_EQ(dialog.CountLabel()->text(), QString::number(kLines));
    dialog.BoxList()->setCurrentIndex(0);
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Importer")->click();
  });
  Press(kCmdImport);
  // The progress window is looked up among the top-level widgets once the merge has started.
  CProgressDialog* progress = ProgressWindow();
  ASSERT_NE(progress, nullptr);
  // Waits for the bar to reach 100, then checks it is still below 1000, so the stop lands partway
  // through the merge.
  ASSERT_TRUE(PumpUntil([&] { return progress->Bar()->value() >= 100; }, 60000));
  ASSERT_LT(progress->Bar()->value(), 1000);
  Grab(*progress, "progress");
  progress->StopButton()->click();
  ASSERT_TRUE(WaitForTasks());
  const std::vector<CZidResultPtr> recorded = RecordedResults();
  ASSERT_GT(recorded.size(), 0u);
  EXPECT_LT(recorded.size(), std::size_t(kLines));
  EXPECT_EQ(recorded.size() % 100, 0u);  // the merge stops only between two batches
  // In order and without a gap: the i-th merged detection is the i-th read of the file.
  for (std::size_t i = 0; i < recorded.size(); i += recorded.size() / 97 + 1) {
    // The i-th read of the file has chip 5000 + i % 5000 and is recorded under that number.
    EXPECT_EQ(recorded[i]->bib, std::to_string(5000 + i % 5000)) << i;
  }
  EXPECT_EQ(recorded.back()->bib, std::to_string(5000 + (recorded.size() - 1) % 5000));
}

// Quitting the program while an import merges stops the merge and waits for it: no thread
// outlives the recording it writes to.
TEST_F(ImportDialogTest, QuittingDuringAnImportStopsItAndWaitsForIt) {
  std::string lines;
  // 300,000 reads at 10 ms intervals, with chips cycling through 500 values.
  for (int i = 0; i < 300'000; ++i) {
    const int ms = 8 * 3600 * 1000 + i * 10;
    char line[64];
    std::snprintf(line, sizeof line, "%d;12/06/2026 %02d:%02d:%02d.%03d;1;2;3;4\r\n",
                  5000 + i % 500, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    lines += line;
  }
  const std::string path = File("big.csv", lines);
  Expect<CImportDialog>([&](CImportDialog& dialog) {
    SearchIn(dialog, path);
    dialog.BoxList()->setCurrentIndex(0);
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Importer")->click();
  });
  Press(kCmdImport);
  // The merge must still be running when the quit is sent, or the test would prove nothing.
  ASSERT_TRUE(ImportRunning());
  // DirectConnection runs the quit handlers inside this call. Everything they stop and wait for is
  // therefore done before the next line.
  ASSERT_TRUE(
      QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
  // Returned with the task stopped and gone: nothing is added any more.
  EXPECT_EQ(RunningTasks(), 0);
  EXPECT_FALSE(ImportRunning());
  EXPECT_EQ(ProgressWindow(), nullptr);
  const int merged = ValidResultCount();
  // Pumps events for 100 ms. An unchanged count shows that no thread is still adding results.
  PumpFor(100);
  EXPECT_EQ(ValidResultCount(), merged);
  // The quit came before all lines were merged.
  EXPECT_LT(merged, 300'000);
}

}  // namespace
