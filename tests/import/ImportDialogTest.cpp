/*
 * Checks the model behind the import dialog, whose fields are plain members. Search validates the
 * fields in order, parses the file, and fills the detections, the information lines and the marker
 * menus. SaveToFile and Import check their own inputs and ask first, TakeRequest hands the result
 * over, and Close stores the chosen folders. Scripted prompts supply the answers and record the
 * messages and questions shown. SetUp opens the dialog on 12 June 2026 with a file holding one
 * marker and two detections.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ImportFixture.h"
#include "base/Settings.h"
#include "core/RaceDays.h"
#include "import/ImportDialog.h"
#include "support/ScriptedPrompts.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ImportDialogTest : public ImportFixture {
 protected:
  void SetUp() override {
    m_dialog.Open();
    m_dialog.day = 12;
    m_dialog.month = 6;
    m_dialog.year = 2026;
    m_dialog.filePath = File(
        "GMark-20260612100500 Wave 2\n"
        "7;12/06/2026 10:00:00.000;;;;\n"
        "8;12/06/2026 10:10:00.000;;;;\n");
  }

  CDataDirScope m_data;
  CScriptedPrompts m_prompts;
  CImportDialogModel m_dialog{m_prompts};
};

// Fields are checked in the order start, end, file. Each failure moves the focus and shows one
// message, so fixing them one at a time walks the focus forward.
TEST_F(ImportDialogTest, SearchRefusesBadFieldsInOrder) {
  m_dialog.startText = "soon";
  m_dialog.endText = "later";
  EXPECT_FALSE(m_dialog.Search());
  EXPECT_EQ(m_dialog.focus, "start");
  m_dialog.startText = "10:00:00";
  EXPECT_FALSE(m_dialog.Search());
  EXPECT_EQ(m_dialog.focus, "end");
  m_dialog.endText = "11:00:00";
  const std::string missing = m_dir.File("gone.csv");
  m_dialog.filePath = missing;
  EXPECT_FALSE(m_dialog.Search());
  EXPECT_EQ(m_dialog.focus, "file");
  EXPECT_THAT(m_prompts.messages,
              ElementsAre("Start Time is invalid !", "End Time is invalid !",
                          "File to import is empty or does not exist\n" + missing));
}

TEST_F(ImportDialogTest, SearchFillsTheListTheInformationAndTheMenus) {
  m_dialog.startText = "10:00:00";
  m_dialog.endText = "10:30:00";
  ASSERT_TRUE(m_dialog.Search());
  EXPECT_EQ(m_dialog.Detections().size(), 2u);
  ASSERT_GE(m_dialog.InfoLines().size(), 2u);
  EXPECT_EQ(m_dialog.InfoLines()[0],
            "Import TimingSense detections from file " + m_dialog.filePath);
  EXPECT_EQ(m_dialog.InfoLines()[1],
            "Import detections on Ven 12 Juin 2026 between 10:00:00 and 10:30:00");
  // The start menu lists the start of the day and then the markers. The end menu lists the markers
  // and then the end of the day. Choosing an index copies its time into the text field.
  EXPECT_THAT(m_dialog.StartMenu(),
              ElementsAre("00:00:00 : Début de journée", "10:05:00 : Wave 2"));
  EXPECT_THAT(m_dialog.EndMenu(), ElementsAre("10:05:00 : Wave 2", "23:59:59 : End of day"));
  m_dialog.ChooseStart(1);
  m_dialog.ChooseEnd(1);
  EXPECT_EQ(m_dialog.startText, "10:05:00");
  EXPECT_EQ(m_dialog.endText, "23:59:59");
  m_dialog.ChooseStart(0);
  EXPECT_EQ(m_dialog.startText, "00:00:00");

  // Actions stay disabled until a box is chosen. The choice index maps to a box id: 0 gives "31"
  // and 3 gives "12".
  EXPECT_FALSE(m_dialog.ActionsEnabled());  // no box chosen yet
  m_dialog.boxChoice = 0;
  EXPECT_TRUE(m_dialog.ActionsEnabled());
  EXPECT_EQ(m_dialog.BoxId(), "31");
  m_dialog.boxChoice = 3;
  EXPECT_EQ(m_dialog.BoxId(), "12");
}

TEST_F(ImportDialogTest, TheRaceDayOfTheDatePresetsTheTimeCorrection) {
  SetReferenceDates(1781258400);  // 12 June 2026 is race day 0 ...
  ASSERT_TRUE(m_dialog.Search());
  // Search presets the correction from the race day of the date: the 12th is day 0 with no label,
  // and the 14th is day 2 with "+48h".
  EXPECT_EQ(m_dialog.timeCorrection, 0);
  EXPECT_EQ(m_dialog.CorrectionLabel(), "");
  m_dialog.day = 14;  // ... so the 14th is day 2
  ASSERT_TRUE(m_dialog.Search());
  EXPECT_EQ(m_dialog.timeCorrection, 2);
  EXPECT_EQ(m_dialog.CorrectionLabel(), "+48h");
  // The 25th sets the correction back to 0.
  m_dialog.day = 25;
  ASSERT_TRUE(m_dialog.Search());
  EXPECT_EQ(m_dialog.timeCorrection, 0);
}

TEST_F(ImportDialogTest, ValuesAreRememberedForTheNextDialogOfTheRun) {
  m_dialog.startText = "09:00:00";
  ASSERT_TRUE(m_dialog.Search());
  // A second model opened in the same run takes day, year, start time and file from the last
  // Search.
  CImportDialogModel again(m_prompts);
  again.Open();
  EXPECT_EQ(again.day, 12);
  EXPECT_EQ(again.year, 2026);
  EXPECT_EQ(again.startText, "09:00:00");
  EXPECT_EQ(again.filePath, m_dialog.filePath);
}

TEST_F(ImportDialogTest, SaveNeedsAnOutputAddsZidAndAsksBeforeReplacing) {
  ASSERT_TRUE(m_dialog.Search());
  m_dialog.boxChoice = 0;
  // An empty output path puts the focus on the output field and shows a message.
  EXPECT_FALSE(m_dialog.SaveToFile());
  EXPECT_EQ(m_dialog.focus, "output");
  EXPECT_EQ(m_prompts.messages.back(),
            "No output file is speci"
            "fied...");

  m_dialog.outputPath = m_dir.File("out");
  // ".zid" is added when missing. Any case of it already there is kept, so OUT.ZID is not changed.
  EXPECT_TRUE(m_dialog.SaveToFile());
  EXPECT_EQ(m_dialog.outputPath, m_dir.File("out.zid"));
  m_dialog.outputPath = m_dir.File("OUT.ZID");
  EXPECT_TRUE(m_dialog.SaveToFile());
  EXPECT_EQ(m_dialog.outputPath, m_dir.File("OUT.ZID"));

  WriteWholeFile(m_dir.File("OUT.ZID"), "old");
  // With an existing output, the first answer, no, keeps the file and fails. The second, yes,
  // deletes the file before SaveToFile returns true.
  m_prompts.answers = {false, true};
  EXPECT_FALSE(m_dialog.SaveToFile());
  EXPECT_TRUE(std::filesystem::exists(m_dir.File("OUT.ZID")));
  EXPECT_THAT(m_prompts.questions.back(), HasSubstr("already exists. It will be replaced"));
  EXPECT_TRUE(m_dialog.SaveToFile());
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("OUT.ZID")));
}

TEST_F(ImportDialogTest, ImportAsksBeforeMerging) {
  ASSERT_TRUE(m_dialog.Search());
  m_dialog.boxChoice = 0;
  m_prompts.answers = {false, true};
  // Declining the merge question makes Import return false. The request taken afterwards carries
  // the two detections, box 31 and the same information lines.
  EXPECT_FALSE(m_dialog.Import());
  EXPECT_TRUE(m_dialog.Import());
  EXPECT_THAT(m_prompts.questions.back(), HasSubstr("merge detections found in this file"));
  const CImportRequest request = m_dialog.TakeRequest(kImportMerge, 0);
  EXPECT_EQ(request.detections.size(), 2u);
  EXPECT_EQ(request.boxId, "31");
  EXPECT_EQ(request.infoLines, m_dialog.InfoLines());
}

TEST_F(ImportDialogTest, TheInformationListKeepsItsLastLines) {
  std::string junk;
  // 9000 invalid lines with anomalies shown overflow the information list, so its oldest lines are
  // dropped. "junk 10" is gone, while "junk 8999" and the closing line remain.
  for (int i = 0; i < 9000; ++i) junk += "junk " + std::to_string(i) + "\n";
  m_dialog.filePath = File(junk);
  m_dialog.showAnomalies = true;
  ASSERT_TRUE(m_dialog.Search());
  // 8000 lines at most: past that the 2000 oldest go.
  EXPECT_LE(m_dialog.InfoLines().size(), 8000u);
  EXPECT_EQ(m_dialog.InfoLines().back(), "+++ Parsing Macsha detections file done");
  EXPECT_THAT(m_dialog.InfoLines(), ::testing::Contains("+ Box fileBox invalid input: junk 8999"));
  EXPECT_THAT(m_dialog.InfoLines(),
              ::testing::Not(::testing::Contains("+ Box fileBox invalid input: junk 10")));
}

TEST_F(ImportDialogTest, ChosenFilesSetTheFoldersThatCloseStores) {
  // Choosing files sets both paths. Close stores their folders under ImportDetections.
  m_dialog.ChooseFile("/data/boxes/box12.csv");
  m_dialog.ChooseOutput("/data/out/box12.zid");
  EXPECT_EQ(m_dialog.filePath, "/data/boxes/box12.csv");
  EXPECT_EQ(m_dialog.outputPath, "/data/out/box12.zid");
  m_dialog.Close();
  EXPECT_EQ(ReadTextSetting("ImportDetections", "CurrentParseDir", ""), "/data/boxes");
  EXPECT_EQ(ReadTextSetting("ImportDetections", "CurrentSaveDir", ""), "/data/out");
}

}  // namespace
