/*
 * Runs the line export end to end on a recorded race and checks the files it writes, the zip
 * archive, the summary shown through scripted prompts, the log, and the FTP error texts. Each test
 * records detections through the fixture, takes a snapshot of all detectors and builds a request
 * writing into the fixture's own "out" folder under the generic name "race". Files are named
 * race-detector-passage plus the kind's extension.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExportFixture.h"
#include "base/Settings.h"
#include "export/ExportLines.h"
#include "export/Handicap.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Sorted so that expectations do not depend on the order the directory is read in.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ExportLinesTest : public ExportFixture {
 protected:
  // Bib 7 at 10:00:00 and 10:00:20 is one passage under the 30 s delta, and 10:30:00 is its
  // second. Bib 12 passes once at each detector.
  void RecordRace() {
    // Finish: bib 7 twice (two passages), bib 12 once, bib 7 again within 30 s.
    Record("Finish", "7", "10:00:00.00");
    Record("Finish", "12", "10:00:05.00");
    Record("Finish", "7", "10:00:20.00");
    Record("Finish", "7", "10:30:00.00");
    Record("Start", "12", "09:00:01.00");
    Record("Start", "7", "09:00:02.00");
  }

  // The request points at the member snapshot, so the snapshot must outlive every export run with
  // it. The empty filter takes every detector.
  CExportLinesRequest Request(int kind) {
    TakeResultSnapshot(m_snapshot, "");
    CExportLinesRequest request;
    request.snapshot = &m_snapshot;
    request.minDelta.ParseTime("00:00:30");
    request.exportKind = kind;
    request.exportFolder = m_data.File("out");
    request.genericName = "race";
    return request;
  }

  CWorkList m_snapshot;
  CScriptedPrompts m_prompts;
};

TEST_F(ExportLinesTest, OneFilePerDetectorAndPassageWithItsRunnersInTimeOrder) {
  RecordRace();
  const CExportOutcome outcome = ExportLines(Request(0), &m_prompts);
  const std::string out = m_data.File("out");
  EXPECT_THAT(FilesIn(out),
              ElementsAre("race-Finish-1.zid", "race-Finish-2.zid", "race-Start-1.zid"));
  // Rows follow time order: bib 7 at 10:00:00 comes before bib 12 at 10:00:05. The 10:00:20
  // detection is folded into the first passage.
  EXPECT_EQ(ReadWholeFile(out + "/race-Finish-1.zid"),
            "1\tFinish\t7\t1\t10:00:00.00\t1\r\n2\tFinish\t12\t1\t10:00:05.00\t1\r\n");
  // Only runners with a second passage, numbered from 1 again.
  EXPECT_EQ(ReadWholeFile(out + "/race-Finish-2.zid"), "1\tFinish\t7\t1\t10:30:00.00\t1\r\n");
  EXPECT_EQ(ReadWholeFile(out + "/race-Start-1.zid"),
            "1\tStart\t12\t1\t09:00:01.00\t1\r\n2\tStart\t7\t1\t09:00:02.00\t1\r\n");
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  // The summary lists each created path on its own line, indented by two spaces and followed by
  // two spaces.
  EXPECT_EQ(m_prompts.messages[0],
            "Export de données terminé.\n\nLes fichiers suivants ont été créés :\n  " + out +
                "/race-Finish-1.zid  \n  " + out + "/race-Finish-2.zid  \n  " + out +
                "/race-Start-1.zid  ");
  EXPECT_EQ(outcome.created.size(), 3u);
}

TEST_F(ExportLinesTest, EachKindUsesItsDetectorsHandicap) {
  RecordRace();
  StoreDetectorHandicap("Finish", CChrono(9 * 3600, 0));
  ExportLines(Request(1), &m_prompts);
  // Kind 1 subtracts the Finish handicap: 10:30:00 minus 9:00:00 gives 01:30:00.00. Start has no
  // handicap, so its times stay as recorded.
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-Finish-2.zid")),
            "1\tFinish\t7\t1\t01:30:00.00\t1\r\n");
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-Start-1.zid")),
            "1\tStart\t12\t1\t09:00:01.00\t1\r\n2\tStart\t7\t1\t09:00:02.00\t1\r\n");
  fs::remove_all(m_data.File("out"));
  m_snapshot.clear();
  // Kind 2 writes Logica files with the -ljk.txt ending. The 9 h handicap turns 10:00:00 into
  // 10000 and 10:00:05 into 10005.
  ExportLines(Request(2), &m_prompts);
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-Finish-1-ljk.txt")),
            "dossard\ttemps\tcommentaire\r\ndossard\tperformancen\tcommentaire\r\n7\t10000\t\r\n"
            "12\t10005\t\r\n");
}

TEST_F(ExportLinesTest, ZipLeavesOnlyTheArchiveWithEveryFileInside) {
  RecordRace();
  CExportLinesRequest request = Request(0);
  request.zip = true;
  const CExportOutcome outcome = ExportLines(request, &m_prompts);
  const std::string archive = m_data.File("out/race.zip");
  EXPECT_THAT(FilesIn(m_data.File("out")), ElementsAre("race.zip"));
  EXPECT_THAT(outcome.created, ElementsAre(archive));
  // Each entry line is name, size and compression type, where 8 is deflate. The sizes are the
  // bytes of the rows: two 28- and 29-byte rows give 57, one row gives 28, and 28 plus 27 give 55.
  EXPECT_EQ(ZipEntries(archive),
            "race-Finish-1.zid\t57\t8\nrace-Finish-2.zid\t28\t8\nrace-Start-1.zid\t55\t8\n");
  EXPECT_EQ(ZipEntryContent(archive, "race-Finish-2.zid"), "1\tFinish\t7\t1\t10:30:00.00\t1\r\n");
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0], HasSubstr("créés :\n  " + archive + "  "));
}

TEST_F(ExportLinesTest, DetectorIdsAreMadeSafeForFileNames) {
  Record("km 10/arrivée", "7", "10:00:00.00");
  ExportLines(Request(0), &m_prompts);
  // The slash in the detector id becomes an underscore in the file name, while the space and é
  // stay.
  EXPECT_THAT(FilesIn(m_data.File("out")), ElementsAre("race-km 10_arrivée-1.zid"));
  // The file keeps the detector id as recorded.
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-km 10_arrivée-1.zid")),
            "1\tkm 10/arrivée\t7\t1\t10:00:00.00\t1\r\n");
}

TEST_F(ExportLinesTest, AFolderThatCannotBeMadeIsReportedNotClaimedAsCreated) {
  RecordRace();
  // A regular file sits where the export folder's parent should be, so the folder cannot be made.
  // All three files must then land in failed rather than created.
  WriteWholeFile(m_data.File("blocker"), "");
  CExportLinesRequest request = Request(0);
  request.exportFolder = m_data.File("blocker/out");
  const CExportOutcome outcome = ExportLines(request, &m_prompts);
  EXPECT_TRUE(outcome.created.empty());
  EXPECT_EQ(outcome.failed.size(), 3u);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0], HasSubstr("n'ont pas pu être écrits :\n  " +
                                               m_data.File("blocker/out") + "/race-Finish-1.zid"));
  EXPECT_THAT(LogFileMessages(), ::testing::Contains(HasSubstr("## Cannot write the export file")));
}

TEST_F(ExportLinesTest, NothingToExportShowsNothing) {
  // The only detection is made invalid, so the snapshot is empty, no file is written and no
  // summary is shown.
  Record("Finish", "7", "10:00:00.00")->valid = 0;
  const CExportOutcome outcome = ExportLines(Request(0), &m_prompts);
  EXPECT_TRUE(outcome.created.empty());
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(ExportLinesTest, FtpWithoutServersSaysWhyInTheSummary) {
  RecordRace();
  CExportLinesRequest request = Request(0);
  request.ftp = true;
  ExportLines(request, &m_prompts);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0],
              HasSubstr("\n\nErreur de lancement transfert FTP : No FTP server selected..."));

  // A label is now selected but no server is defined for it, so the error text changes from
  // "selected" to "defined".
  WriteTextSetting(kExportLinesSection, "FtpServersList", "srvA");
  fs::remove_all(m_data.File("out"));
  ExportLines(request, &m_prompts);
  ASSERT_EQ(m_prompts.messages.size(), 2u);
  EXPECT_THAT(m_prompts.messages[1],
              HasSubstr("\n\nErreur de lancement transfert FTP : No FTP server defined..."));
}

TEST_F(ExportLinesTest, QuietExportShowsNoMessage) {
  RecordRace();
  CExportLinesRequest request = Request(0);
  request.quiet = true;
  // Quiet mode still writes all three files and reports them in the outcome; it only suppresses
  // the summary.
  EXPECT_EQ(ExportLines(request, &m_prompts).created.size(), 3u);
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST(SplitFtpLabels, BackSlashesSeparateAndEmptyLabelsVanish) {
  EXPECT_THAT(SplitFtpLabels("srvA\\srvB"), ElementsAre("srvA", "srvB"));
  // Leading, doubled and trailing backslashes would give empty labels, and those are dropped.
  EXPECT_THAT(SplitFtpLabels("\\srvA\\\\srvB\\"), ElementsAre("srvA", "srvB"));
  EXPECT_TRUE(SplitFtpLabels("").empty());
}

}  // namespace
