/*
 * Tests two export dialog models driven without a window. CExportLinesDialogModel groups
 * detections by detector, shows times in one of three kinds, realigns a per-detector handicap and
 * exports one file per detector and passage. CExportDetectionsDialogModel counts passages per
 * runner across detectors, exports one file per selected row and keeps a single handicap.
 * CScriptedPrompts records every message and question and returns the scripted yes/no answers in
 * order, so tests can check the exact prompts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExportFixture.h"
#include "base/Settings.h"
#include "export/ExportDetectionsDialog.h"
#include "export/ExportLinesDialog.h"
#include "export/Handicap.h"
#include "support/ScriptedPrompts.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Expected prompt whenever a delta cannot be read.
const char* const kInvalidDelta = "Temps invalide.\nLe format est 'hh:mn:ss' ou 'hh.mm.ss'";

class ExportLinesDialogTest : public ExportFixture {
 protected:
  void SetUp() override {
    // Finish sees bib 7 twice and bib 12 once; Start sees bib 12 once.
    Record("Finish", "7", "10:00:00.00");
    Record("Finish", "12", "10:00:05.00");
    Record("Finish", "7", "10:30:00.00");
    Record("Start", "12", "09:00:01.00");
    m_dialog.Open();
    // Set after Open so it replaces whatever Open loaded.
    m_dialog.delta = "00:00:30";
  }

  CScriptedPrompts m_prompts;
  CExportLinesDialogModel m_dialog{m_prompts};
};

TEST_F(ExportLinesDialogTest, FilterBuildsRowsInEveryKindsForm) {
  // Until RefreshRepartition runs there are no rows, export is disabled and the data summary says
  // "aucune".
  EXPECT_TRUE(m_dialog.Rows().empty());
  EXPECT_FALSE(m_dialog.ExportEnabled());
  EXPECT_EQ(m_dialog.DataToExportText(), "aucune");
  // A handicap of 9 * 3600 s, 09:00:00, for Finish only.
  StoreDetectorHandicap("Finish", CChrono(9 * 3600, 0));

  ASSERT_TRUE(m_dialog.RefreshRepartition());
  ASSERT_EQ(m_dialog.Rows().size(), 2u);
  // Finish's second and third columns read 2 and 3, and its last column shows its handicap; Start
  // has none, so it shows 00:00:00.00.
  EXPECT_THAT(m_dialog.RowTexts(0),
              ElementsAre("Finish", "2", "3", "10:00:00.00", "7", "09:00:00.00"));
  EXPECT_THAT(m_dialog.RowTexts(1),
              ElementsAre("Start", "1", "1", "09:00:01.00", "12", "00:00:00.00"));
  // 3 files is 2 for Finish plus 1 for Start, matching the second column of each row.
  EXPECT_EQ(m_dialog.FileCount(), 3);
  EXPECT_EQ(m_dialog.DataToExportText(), "3 fichiers de détections - Heures de détections");
  m_dialog.SetKind(1);
  // Kind 1 shows the time less the handicap: 10:00:00.00 - 09:00:00.00 = 01:00:00.00.
  EXPECT_EQ(m_dialog.RowTexts(0)[3], "01:00:00.00");
  m_dialog.SetKind(2);
  EXPECT_EQ(m_dialog.RowTexts(0)[3], "10000");
  EXPECT_EQ(m_dialog.DataToExportText(), "3 fichiers de détections - Temps format LOGICA");
  EXPECT_TRUE(m_dialog.KindsEnabled());
}

TEST_F(ExportLinesDialogTest, UnreadableDeltaRefusesFilterAndExport) {
  ASSERT_TRUE(m_dialog.RefreshRepartition());
  for (const char* delta : {"", "ten seconds"}) {
    m_dialog.delta = delta;
    // Each bad delta prompts once on refresh and once on export, giving four messages for two
    // deltas.
    EXPECT_FALSE(m_dialog.RefreshRepartition());
    EXPECT_FALSE(m_dialog.ExportNow());
  }
  EXPECT_THAT(m_prompts.messages,
              ElementsAre(kInvalidDelta, kInvalidDelta, kInvalidDelta, kInvalidDelta));
  EXPECT_EQ(m_dialog.Rows().size(), 2u);  // the rows stay as they were
}

TEST_F(ExportLinesDialogTest, ExportChecksNameThenFolderThenServersInThatOrder) {
  ASSERT_TRUE(m_dialog.RefreshRepartition());
  // Name and folder are both blank and FTP has no servers, so the order of messages shows the
  // order of checks.
  m_dialog.genericName = "  ";
  m_dialog.exportPath = "";
  m_dialog.ftp = true;
  EXPECT_FALSE(m_dialog.ExportNow());
  m_dialog.genericName = " race ";
  EXPECT_FALSE(m_dialog.ExportNow());
  // Spaces around name and folder are accepted; the file appears at out/race-Finish-2.zid, so both
  // are trimmed.
  m_dialog.exportPath = " " + m_data.File("out") + " ";
  EXPECT_FALSE(m_dialog.ExportNow());
  m_dialog.ftp = false;
  EXPECT_TRUE(m_dialog.ExportNow());
  ASSERT_EQ(m_prompts.messages.size(), 4u);
  EXPECT_EQ(m_prompts.messages[0], "Destination filename mandatory!");
  EXPECT_EQ(m_prompts.messages[1], "Destination folder mandatory!");
  EXPECT_EQ(m_prompts.messages[2], "No FTP settings defined!");
  EXPECT_THAT(m_prompts.messages[3], HasSubstr("Export de données terminé."));
  EXPECT_TRUE(fs::exists(m_data.File("out/race-Finish-2.zid")));
}

TEST_F(ExportLinesDialogTest, RealignStoresTheHandicapAtOnceAndResetAsksFirst) {
  ASSERT_TRUE(m_dialog.RefreshRepartition());
  CRealignModel realign("", 0, CChrono(), CChrono());
  // With no selected row, realigning is refused and the handicap label shows "...".
  EXPECT_FALSE(m_dialog.BeginRealign(realign));  // needs one selected row
  EXPECT_EQ(m_dialog.HandicapLabel(), "...");
  m_dialog.SetSelection({0});
  EXPECT_TRUE(m_dialog.HandicapButtonsEnabled());
  ASSERT_TRUE(m_dialog.BeginRealign(realign));
  // The realign model is filled from the selected row: bib 7, first passage, detected at
  // 10:00:00.00.
  EXPECT_EQ(realign.Bib(), "7");
  EXPECT_EQ(realign.Passage(), 1);
  EXPECT_EQ(realign.DetectionTimeText(), "10:00:00.00");
  EXPECT_EQ(realign.ProposedPassingTime(), "10:00:00.00");
  EXPECT_FALSE(realign.Accept("soon"));
  // Unreadable text is refused; a valid time sets the passing time the detection should have.
  ASSERT_TRUE(realign.Accept("00:02:30.50"));
  m_dialog.ApplyRealign(realign);
  // Stored immediately: 10:00:00.00 - 00:02:30.50 = 09:57:29.50.
  EXPECT_EQ(ReadTextSetting(kExportLinesSection, "Handicap-Finish", ""), "09:57:29.50");
  EXPECT_EQ(m_dialog.HandicapLabel(), "09:57:29.50");
  m_dialog.SetKind(1);
  EXPECT_EQ(m_dialog.RowTexts(0)[3], "00:02:30.50");

  // The first reset is declined and keeps the value; the second is confirmed and sets it to zero.
  m_prompts.answers = {false, true};
  EXPECT_FALSE(m_dialog.ResetHandicap());
  EXPECT_EQ(ReadTextSetting(kExportLinesSection, "Handicap-Finish", ""), "09:57:29.50");
  EXPECT_TRUE(m_dialog.ResetHandicap());
  EXPECT_EQ(ReadTextSetting(kExportLinesSection, "Handicap-Finish", ""), "00:00:00.00");
  EXPECT_EQ(m_prompts.questions.back(), "Do you really want to reset detector handicap to 0?");
}

TEST_F(ExportLinesDialogTest, ServerChoiceIsStoredAtOnceAndShownJoined) {
  // With no servers stored, ticking FTP opens the server choice.
  EXPECT_TRUE(m_dialog.FtpTickOpensServerChoice());
  EXPECT_EQ(m_dialog.FtpLabelText(), " <No FTP server>");
  EXPECT_EQ(m_dialog.FtpTooltip(), "No FTP settings defined!");
  m_dialog.StoreFtpLabels({"srvA", "srvB"});
  // The stored list joins labels with a backslash; the label and tooltip join them with a comma.
  EXPECT_EQ(ReadTextSetting(kExportLinesSection, "FtpServersList", ""), "srvA\\srvB");
  EXPECT_THAT(m_dialog.ChosenFtpLabels(), ElementsAre("srvA", "srvB"));
  EXPECT_EQ(m_dialog.FtpLabelText(), "srvA, srvB");
  EXPECT_EQ(m_dialog.FtpTooltip(), "Transfer to srvA, srvB");
  // Once servers are stored, the tick no longer opens the choice.
  EXPECT_FALSE(m_dialog.FtpTickOpensServerChoice());
}

TEST_F(ExportLinesDialogTest, CloseStoresTheFieldsAndAnUnreadablePeriodAsTwo) {
  m_dialog.exportPath = "/tmp/x";
  m_dialog.genericName = "race";
  m_dialog.zip = true;
  m_dialog.backgroundExport = true;
  m_dialog.kind = 2;
  // "0" and "many" are both stored as 2 minutes; "5" is stored as given.
  for (const auto& [typed, stored] : {std::pair{"5", 5}, {"0", 2}, {"many", 2}}) {
    m_dialog.periodText = typed;
    m_dialog.Close();
    EXPECT_EQ(ReadIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", -1), stored) << typed;
  }
  EXPECT_EQ(ReadTextSetting(kExportLinesSection, "Delta", ""), "00:00:30");
  EXPECT_EQ(ReadIntSetting(kExportLinesSection, "BZip", 0), 1);
  EXPECT_EQ(ReadIntSetting(kExportLinesSection, "DisplayDetectionType", 0), 2);
  EXPECT_EQ(ReadIntSetting(kBackgroundExportSection, "BExport", 0), 1);
  // A second model opened afterwards reads back the stored fields.
  CExportLinesDialogModel reopened(m_prompts);
  reopened.Open();
  EXPECT_EQ(reopened.exportPath, "/tmp/x");
  EXPECT_EQ(reopened.kind, 2);
  EXPECT_TRUE(reopened.backgroundExport);
}

class ExportDetectionsDialogTest : public ExportFixture {
 protected:
  void SetUp() override {
    // Bib 7 at two detectors 10 s apart, then a later lap; bib 3 three times.
    Record("Start", "7", "10:00:00.00");
    Record("Finish", "7", "10:00:10.00");
    Record("Finish", "7", "10:40:00.00");
    Record("Finish", "3", "10:05:00.00");
    Record("Finish", "3", "10:35:00.00");
    Record("Finish", "3", "11:05:00.00");
    m_dialog.Open();
    m_dialog.exportPath = m_data.File("out");
    m_dialog.genericName = "race";
  }

  CScriptedPrompts m_prompts;
  CExportDetectionsDialogModel m_dialog{m_prompts};
};

// Before any filter, the label counts only detections.
TEST_F(ExportDetectionsDialogTest, PassagesCountAcrossDetectorsUnlessTheDeltaCoversThem) {
  EXPECT_EQ(m_dialog.ListLabel(), "6 détections");
  m_dialog.delta = "00:00:05";
  ASSERT_TRUE(m_dialog.Filter());
  // With a 5 s delta, bib 7's Start and Finish 10 s apart count as two passages, so both runners
  // reach three.
  EXPECT_EQ(m_dialog.ListLabel(), "6 Détections, 2 Coureurs. Nombre maximum de passages : 3");
  ASSERT_EQ(m_dialog.Rows().size(), 3u);
  EXPECT_THAT(m_dialog.RowTexts(0), ElementsAre("1", "0 runner", "10:00:00.00", "7"));
  EXPECT_THAT(m_dialog.RowTexts(2), ElementsAre("3", "2 runners", "10:40:00.00", "7"));

  // With a 10 s delta those two detections merge into one passage: bib 7 has two passages and bib
  // 3 three, so the second and third rows each show one runner.
  m_dialog.delta = "00:00:10";
  ASSERT_TRUE(m_dialog.Filter());
  EXPECT_EQ(m_dialog.ListLabel(), "6 Détections, 2 Coureurs. Nombre maximum de passages : 3");
  EXPECT_THAT(m_dialog.RowTexts(1), ElementsAre("2", "1 runner", "10:35:00.00", "3"));
  EXPECT_THAT(m_dialog.RowTexts(2), ElementsAre("3", "1 runner", "11:05:00.00", "3"));

  m_dialog.delta = "bad";
  EXPECT_FALSE(m_dialog.Filter());
  EXPECT_THAT(m_prompts.messages, ElementsAre(kInvalidDelta));
}

TEST_F(ExportDetectionsDialogTest, ExportsOneFilePerSelectedRowWithTheNthPassages) {
  m_dialog.delta = "00:00:10";
  ASSERT_TRUE(m_dialog.Filter());
  EXPECT_FALSE(m_dialog.ExportEnabled());
  EXPECT_EQ(m_dialog.DataToExportText(), "aucune");
  // The selection order does not matter: files come from row indexes 0 and 2.
  m_dialog.SetSelection({2, 0});
  EXPECT_EQ(m_dialog.DataToExportText(), "2 fichiers de détections - Heures de détections");
  ASSERT_TRUE(m_dialog.Export());
  // Row 1: every runner's first passage, even those counted in later rows only.
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-1.zid")),
            "1\tStart\t7\t1\t10:00:00.00\t1\r\n2\tFinish\t3\t1\t10:05:00.00\t1\r\n");
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-3.zid")), "1\tFinish\t3\t1\t11:05:00.00\t1\r\n");
  // The unselected middle row writes no file.
  EXPECT_FALSE(fs::exists(m_data.File("out/race-2.zid")));
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  // The closing message lists the written files.
  EXPECT_THAT(m_prompts.messages[0], HasSubstr("race-1.zid  \n  "));
}

TEST_F(ExportDetectionsDialogTest, OneHandicapForEveryDetectorStoredOnClose) {
  m_dialog.delta = "00:00:10";
  ASSERT_TRUE(m_dialog.Filter());
  m_dialog.SetSelection({0});
  CRealignModel realign("", 0, CChrono(), CChrono());
  // Row 0's first passage is bib 7 at Start, 10:00:00.00.
  ASSERT_TRUE(m_dialog.BeginRealign(realign));
  EXPECT_EQ(realign.Passage(), 1);
  ASSERT_TRUE(realign.Accept("00:00:01.00"));
  m_dialog.ApplyRealign(realign);
  // 10:00:00.00 - 00:00:01.00 = 09:59:59.00, one handicap applied to every detector.
  EXPECT_EQ(m_dialog.HandicapLabel(), "09:59:59.00");
  m_dialog.SetKind(2);
  // Kind 2 writes a -ljk.txt file whose times are taken after the handicap.
  ASSERT_TRUE(m_dialog.Export());
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-1-ljk.txt")),
            "dossard\ttemps\tcommentaire\r\ndossard\tperformancen\tcommentaire\r\n7\t1\t\r\n"
            "3\t501\t\r\n");
  // Unlike the lines dialog, the handicap is not stored until Close.
  EXPECT_EQ(ReadTextSetting(kExportDetectionsSection, "Handicap", "unset"), "unset");
  m_dialog.Close();
  EXPECT_EQ(ReadTextSetting(kExportDetectionsSection, "Handicap", ""), "09:59:59.00");
  EXPECT_EQ(ReadIntSetting(kExportDetectionsSection, "DisplayDetectionType", 0), 2);

  m_prompts.answers = {true};
  // One confirming answer is scripted, so the reset goes through.
  EXPECT_TRUE(m_dialog.ResetHandicap());
  EXPECT_EQ(m_dialog.HandicapLabel(), "00:00:00.00");
}

TEST_F(ExportDetectionsDialogTest, FtpNeedsTheDefaultSite) {
  m_dialog.delta = "00:00:10";
  ASSERT_TRUE(m_dialog.Filter());
  m_dialog.SetSelection({0});
  m_dialog.ftp = true;
  // FTP is ticked but no default site exists, so the tick opens the server dialog and the export
  // stops with one message.
  EXPECT_TRUE(m_dialog.FtpTickOpensServerDialog());
  EXPECT_EQ(m_dialog.FtpTooltip(), "No FTP settings defined!");
  EXPECT_FALSE(m_dialog.Export());
  EXPECT_THAT(m_prompts.messages, ElementsAre("No FTP settings defined!"));
  // Writing a Site under FtpSettings is enough for the tooltip to name it.
  WriteTextSetting("FtpSettings", "Site", "ftp.example.org");
  EXPECT_EQ(m_dialog.FtpTooltip(), "Transfer to ftp.example.org");
}

}  // namespace
