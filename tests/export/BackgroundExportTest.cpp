/*
 * Tests ExportLinesInBackground, a one-shot export of the recorded detections that takes all its
 * inputs from settings, and CPeriodicLinesExport, which runs it on the schedule set in the
 * background-export section. Configure writes the five line-export settings before each case;
 * records come from ExportFixture's Record, and results are read back from files and the log file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExportFixture.h"
#include "base/Settings.h"
#include "export/BackgroundExport.h"
#include "export/Handicap.h"
#include "support/LogLines.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

class BackgroundExportTest : public ExportFixture {
 protected:
  // The server list goes in as given, so passing an empty one with ftp set to 1 leaves no servers
  // defined.
  void Configure(const char* delta, const std::string& folder, const char* name, int ftp,
                 const char* servers) {
    WriteTextSetting(kExportLinesSection, "Delta", delta);
    WriteTextSetting(kExportLinesSection, "ExportPath", folder);
    WriteTextSetting(kExportLinesSection, "GenericFilename", name);
    WriteIntSetting(kExportLinesSection, "BFtpExport", ftp);
    WriteTextSetting(kExportLinesSection, "FtpServersList", servers);
  }
};

TEST_F(BackgroundExportTest, EachMissingSettingGivesItsReasonAndNoFiles) {
  Record("Finish", "7", "10:00:00.00");
  const std::string out = m_data.File("out");
  struct Case {
    const char* delta;
    std::string folder;
    const char* name;
    int ftp;
    const char* reason;
  };
  // Each case breaks one setting; all-blank folder or name text counts as missing.
  const Case cases[] = {
      {"", out, "race", 0, "Temps entre deux détections invalide"},
      {"abc", out, "race", 0, "Temps entre deux détections invalide"},
      {"00:00:30", "  ", "race", 0, "Destination folder mandatory"},
      {"00:00:30", out, " ", 0, "Destination filename mandatory"},
      {"00:00:30", out, "race", 1, "No FTP settings defined!"},
  };
  for (const Case& c : cases) {
    Configure(c.delta, c.folder, c.name, c.ftp, "");
    std::string error;
    EXPECT_EQ(ExportLinesInBackground(error), -1) << c.reason;
    EXPECT_EQ(error, c.reason);
    // A refused export must not even create the output folder, so every check happens before
    // anything is written.
    EXPECT_FALSE(fs::exists(out)) << c.reason;
  }
  Configure("00:00:30", out, "race", 0, "");
  std::string error;
  EXPECT_EQ(ExportLinesInBackground(error), 0);
  // With valid settings the single recorded detection lands in the Finish detector's first file.
  EXPECT_EQ(ReadWholeFile(out + "/race-Finish-1.zid"), "1\tFinish\t7\t1\t10:00:00.00\t1\r\n");
}

TEST_F(BackgroundExportTest, TakesAFreshSnapshotEachTime) {
  Configure("00:00:30", m_data.File("out"), "race", 0, "");
  Record("Finish", "7", "10:00:00.00");
  std::string error;
  ASSERT_EQ(ExportLinesInBackground(error), 0);
  Record("Finish", "8", "10:00:01.00");
  // The second run rewrites the same file with both detections, so each run reads the current
  // records.
  ASSERT_EQ(ExportLinesInBackground(error), 0);
  EXPECT_EQ(ReadWholeFile(m_data.File("out/race-Finish-1.zid")),
            "1\tFinish\t7\t1\t10:00:00.00\t1\r\n2\tFinish\t8\t1\t10:00:01.00\t1\r\n");
}

TEST_F(BackgroundExportTest, FirstTickArmsThenExportsStrictlyAfterThePeriod) {
  Configure("00:00:30", m_data.File("out"), "race", 0, "");
  Record("Finish", "7", "10:00:00.00");
  const std::string file = m_data.File("out/race-Finish-1.zid");
  CPeriodicLinesExport periodic;

  // With BExport unset, Run does nothing and does not even arm the schedule.
  periodic.Run(CChrono(1000, 0));  // off: nothing armed
  EXPECT_FALSE(periodic.LastExport().IsSet());

  WriteIntSetting(kBackgroundExportSection, "BExport", 1);
  WriteIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 1);
  periodic.Run(CChrono(1000, 0));
  // The first enabled Run only arms at 1000 and writes nothing.
  EXPECT_EQ(periodic.LastExport(), CChrono(1000, 0));
  EXPECT_FALSE(fs::exists(file));
  // Exactly 60 s equals the period and is not yet due; the export needs a time strictly later.
  periodic.Run(CChrono(1060, 0));  // exactly one period later: not yet
  EXPECT_FALSE(fs::exists(file));
  periodic.Run(CChrono(1060, 1));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(periodic.LastExport(), CChrono(1060, 1));
}

TEST_F(BackgroundExportTest, PeriodsBelowOneOrUnreadableAreTwoMinutes) {
  Configure("00:00:30", m_data.File("out"), "race", 0, "");
  Record("Finish", "7", "10:00:00.00");
  WriteIntSetting(kBackgroundExportSection, "BExport", 1);
  // Each period is below one or unreadable, and each must act as two minutes.
  for (const char* period : {"0", "-5", "abc"}) {
    // A fresh output folder and a fresh scheduler per case keep earlier cases from showing up as
    // output.
    fs::remove_all(m_data.File("out"));
    WriteTextSetting(kBackgroundExportSection, "ExportPeriodMinutes", period);
    CPeriodicLinesExport periodic;
    periodic.Run(CChrono(5000, 0));
    // 61 s after arming is past one minute but not two, so still nothing.
    periodic.Run(CChrono(5061, 0));
    EXPECT_FALSE(fs::exists(m_data.File("out"))) << period;
    // 121 s is past two minutes, so the export runs.
    periodic.Run(CChrono(5121, 0));
    EXPECT_TRUE(fs::exists(m_data.File("out/race-Finish-1.zid"))) << period;
  }
}

TEST_F(BackgroundExportTest, AFailedExportAdvancesTheScheduleAndIsLogged) {
  // An empty delta makes every export fail.
  Configure("", m_data.File("out"), "race", 0, "");
  Record("Finish", "7", "10:00:00.00");
  WriteIntSetting(kBackgroundExportSection, "BExport", 1);
  WriteIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 1);
  CPeriodicLinesExport periodic;
  periodic.Run(CChrono(1000, 0));
  periodic.Run(CChrono(1061, 0));
  // The failed attempt still moves the schedule to 1061, and the reason is logged with a fixed
  // prefix.
  EXPECT_EQ(periodic.LastExport(), CChrono(1061, 0));
  EXPECT_THAT(
      LogFileMessages(),
      ::testing::Contains("## Background export not done: Temps entre deux détections invalide"));
}

}  // namespace
