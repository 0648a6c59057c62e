/*
 * Tests the settings accessors and the startup readers against the settings file in a scoped data
 * folder. Typed reads are checked with their defaults and parsing, and writes are checked both to
 * the settings file and to an explicit file. ReadStartupSettings, ReadBeepSettings and
 * ReadWindowSettings must add missing keys with their defaults, and CSettingsBatch must defer its
 * writes to a single Commit. Rename watches count how often the file is replaced, and the tests
 * check that existing lines, comments, case and line endings survive write-back. Tests whose reads
 * change the log level set it back to 50 at the end.
 */
#include <gtest/gtest.h>

#include "base/Folders.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "support/FileWatch.h"
#include "support/TempDir.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  CDataDirScope m_data;
};

TEST_F(SettingsTest, TypedReadsOfStoredValues) {
  WriteWholeFile(SettingsFile(),
                 "[DirectConnection]\r\nPort=abc\r\nHost=  kv.local  \r\n"
                 "[Settings]\r\nFlagFive=5\r\nFlagZero=0\r\nNum=12ms\r\nLong=" +
                     std::string(2100, 'y') + "\r\n");
  // "abc" has no leading digits, so the read gives 0 rather than the default; the default is used
  // only when the key is absent.
  EXPECT_EQ(ReadIntSetting("DirectConnection", "Port", 8283), 0);  // no digits
  // Only the leading digits count: "12ms" reads as 12.
  EXPECT_EQ(ReadIntSetting("Settings", "Num", 0), 12);
  EXPECT_EQ(ReadIntSetting("Settings", "Missing", 77), 77);
  EXPECT_EQ(ReadIntSetting("NoSection", "Num", -1), -1);
  // Any non-zero value reads as true, as 5 does here.
  EXPECT_TRUE(ReadFlagSetting("Settings", "FlagFive", false));
  EXPECT_FALSE(ReadFlagSetting("Settings", "FlagZero", true));
  EXPECT_TRUE(ReadFlagSetting("Settings", "Missing", true));
  // Spaces around the value are trimmed.
  EXPECT_EQ(ReadTextSetting("DirectConnection", "Host", "x"), "kv.local");
  // The 2100-character value comes back cut to 2047 characters.
  EXPECT_EQ(ReadTextSetting("Settings", "Long", "").size(), 2047u);
  EXPECT_EQ(ReadTextSetting("Settings", "Missing", "dflt"), "dflt");
}

TEST_F(SettingsTest, FlagIsWrittenBackAsZeroOrOne) {
  WriteWholeFile(SettingsFile(), "[Settings]\r\nB=5\r\n");
  // The 5 reads as true and is written back as 1, so a flag is stored only as 0 or 1.
  WriteFlagSetting("Settings", "B", ReadFlagSetting("Settings", "B", false));
  EXPECT_EQ(ReadWholeFile(SettingsFile()), "[Settings]\r\nB=1\r\n");
}

TEST_F(SettingsTest, ExplicitFileOverloadsLeaveTheSettingsFileAlone) {
  const std::string other = m_data.File("other.ini");
  WriteTextSetting(other, "S", "T", "text");
  WriteIntSetting(other, "S", "I", -3);
  WriteFlagSetting(other, "S", "F", true);
  EXPECT_EQ(ReadTextSetting(other, "S", "T", ""), "text");
  EXPECT_EQ(ReadTextSetting(other, "S", "I", ""), "-3");
  EXPECT_TRUE(ReadFlagSetting(other, "S", "F", false));
  // The settings file still reads as empty, so the explicit-path overloads never touched it.
  EXPECT_EQ(ReadWholeFile(SettingsFile()), "");
}

TEST_F(SettingsTest, FirstStartWritesTheStartupKeysWithTheirDefaults) {
  ReadStartupSettings();
  ReadBeepSettings();
  // The keys appear section by section in the order the readers add them, each line ending in
  // CRLF.
  const std::string expected =
      "[Settings]\r\n"
      "GTSenseIgnoreInputMsDelta=50\r\n"
      "GTSenseIgnoreOutputMsDelta=300\r\n"
      "GTSenseReadMsDelta=1\r\n"
      "GTSenseEmptyDetectionsActions=-\r\n"
      "GTSenseExportFile=" +
      DefaultExportFile() +
      "\r\n"
      "GTSenseSendNumbers=1\r\n"
      "GTSenseIgnoreUnknownTags=0\r\n"
      "GTSenseType2Only=1\r\n"
      "SleepMilliAfterLeadingStart=3000\r\n"
      "SleepMilliAfterLeadingStop=3000\r\n"
      "SleepMilliAfterSetTime=2000\r\n"
      "GBoxReconnectSeconds=30\r\n"
      "GDaysToAdd=0\r\n"
      "JournalSync=0\r\n"
      "[DirectConnection]\r\n"
      "Port=8283\r\n"
      "Host=localhost\r\n"
      "ReconnectSeconds=15\r\n"
      "ForwardBacklog=1\r\n";
  EXPECT_EQ(ReadWholeFile(SettingsFile()), expected);
  // These values are in AppSettings even though their keys are absent from the expected file: the
  // readers hold them without writing them.
  EXPECT_EQ(AppSettings().GTSenseConnectionTimeout, 2);
  EXPECT_TRUE(AppSettings().GTSenseBeepDetections);
  EXPECT_TRUE(AppSettings().GTSenseBeepWhenQuit);
  EXPECT_EQ(AppSettings().JournalSync, 0);
}

TEST_F(SettingsTest, StartupKeepsStoredValuesAndTheOperatorsLines) {
  // Section and key names match without regard to case, so "[SETTINGS]" and the lowercase key are
  // read. "GTSenseType2Only=9" reads as true and comes back as "=1", while the note and the junk
  // line are kept.
  WriteWholeFile(SettingsFile(),
                 "; operator's note\r\n[SETTINGS]\r\ngtsenseignoreinputmsdelta=120\r\n"
                 "GTSenseConnectionTimeout=7\r\nGTSenseType2Only=9\r\nGTSenseBeepWhenQuit=0\r\n"
                 "JournalSync=1\r\njunk line\r\n[DirectConnection]\r\nHost=10.0.0.5\r\n"
                 "Port=9000\r\nForwardBacklog=0\r\n");
  ReadStartupSettings();
  ReadBeepSettings();
  const CSettingsValues& s = AppSettings();
  EXPECT_EQ(s.GTSenseIgnoreInputMsDelta, 120);
  EXPECT_EQ(s.GTSenseConnectionTimeout, 7);
  EXPECT_TRUE(s.GTSenseType2Only);
  EXPECT_FALSE(s.GTSenseBeepWhenQuit);
  EXPECT_EQ(s.Host.Get(), "10.0.0.5");
  EXPECT_EQ(s.Port, 9000);
  EXPECT_EQ(s.ForwardBacklog, 0);
  EXPECT_EQ(s.JournalSync, 1);
  const std::string file = ReadWholeFile(SettingsFile());
  EXPECT_NE(file.find("; operator's note\r\n"), std::string::npos);
  // The key keeps the lowercase spelling it was stored with.
  EXPECT_NE(file.find("gtsenseignoreinputmsdelta=120\r\n"), std::string::npos);
  EXPECT_NE(file.find("GTSenseConnectionTimeout=7\r\n"), std::string::npos);
  EXPECT_NE(file.find("GTSenseType2Only=1\r\n"), std::string::npos);
  EXPECT_NE(file.find("GTSenseBeepWhenQuit=0\r\n"), std::string::npos);
  EXPECT_NE(file.find("junk line\r\n"), std::string::npos);
  EXPECT_NE(file.find("JournalSync=1\r\n"), std::string::npos);
}

TEST_F(SettingsTest, GarbageFileGivesDefaultsAndKeepsItsBytes) {
  // sizeof raw - 1 keeps the embedded NUL bytes and drops only the terminator.
  const char raw[] = "\xFF\xFE\x00\x01[[[\r\n=\r\n[Settings\r\n";
  std::string garbage(raw, sizeof raw - 1);
  garbage += std::string(5000, 'z') + std::string("\n\0\0\0\n", 5);
  WriteWholeFile(SettingsFile(), garbage);
  ReadStartupSettings();
  ReadWindowSettings();
  EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, 50);
  EXPECT_EQ(AppSettings().Host.Get(), "localhost");
  // -1 shows the key was never added: a file the reader rejects is not written.
  EXPECT_EQ(ReadIntSetting("Settings", "GBoxReconnectSeconds", -1), -1);  // nothing written
  // The rejected file keeps every byte.
  EXPECT_EQ(ReadWholeFile(SettingsFile()), garbage);
  // Puts back the log level that ReadWindowSettings may have changed.
  SetCurrentLogLevel(50);
}

TEST_F(SettingsTest, StartupWriteBackIsOneReplaceKeepingTheFilesBytes) {
  // A file edited on this platform: bare line feeds, a comment, an unknown key.
  const std::string before =
      "; course point 3\n[Settings]\nGTSenseReadMsDelta=5\nMyOwnKey=x\n\n"
      "[DirectConnection]\nHost=kv\n";
  WriteWholeFile(SettingsFile(), before);
  // Counts renames onto names in the data folder, which is how a whole-file replace shows up.
  CRenameWatch watch(m_data.Path());
  ASSERT_TRUE(watch.Ok());
  ReadStartupSettings();
  // All keys the startup adds arrive in one replace of the file.
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 1);
  // Missing keys are inserted at the end of their existing section, before the blank line that
  // precedes the next section, and with CRLF. The operator's lines keep their bare line feeds, and
  // GTSenseReadMsDelta=5 keeps its stored value.
  const std::string expected =
      "; course point 3\n[Settings]\nGTSenseReadMsDelta=5\nMyOwnKey=x\n"
      "GTSenseIgnoreInputMsDelta=50\r\n"
      "GTSenseIgnoreOutputMsDelta=300\r\n"
      "GTSenseEmptyDetectionsActions=-\r\n"
      "GTSenseExportFile=" +
      DefaultExportFile() +
      "\r\n"
      "GTSenseSendNumbers=1\r\n"
      "GTSenseIgnoreUnknownTags=0\r\n"
      "GTSenseType2Only=1\r\n"
      "SleepMilliAfterLeadingStart=3000\r\n"
      "SleepMilliAfterLeadingStop=3000\r\n"
      "SleepMilliAfterSetTime=2000\r\n"
      "GBoxReconnectSeconds=30\r\n"
      "GDaysToAdd=0\r\n"
      "JournalSync=0\r\n"
      "\n[DirectConnection]\nHost=kv\nPort=8283\r\nReconnectSeconds=15\r\nForwardBacklog=1\r\n";
  EXPECT_EQ(ReadWholeFile(SettingsFile()), expected);

  ReadWindowSettings();
  // ReadWindowSettings adds its own missing keys in a single replace of its own.
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 1);
  SetCurrentLogLevel(50);

  // The next start finds every value in place: the file is not written at all.
  const std::string complete = ReadWholeFile(SettingsFile());
  ReadStartupSettings();
  ReadWindowSettings();
  // With every key already present, startup does not replace the file at all, and its bytes stay
  // the same.
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 0);
  EXPECT_EQ(ReadWholeFile(SettingsFile()), complete);
  SetCurrentLogLevel(50);
}

TEST_F(SettingsTest, BatchWritesTheFileOnceWithTheLastValueOfEachKey) {
  WriteWholeFile(SettingsFile(), "[Settings]\r\nA=1\r\n");
  CRenameWatch watch(m_data.Path());
  CSettingsBatch batch;
  // "settings"/"a" names the same key as "Settings"/"A" regardless of case, so the last value, 3,
  // wins. The unknown section "Other" is added at the end of the file.
  batch.WriteInt("Settings", "A", 2);
  batch.WriteFlag("Settings", "B", true);
  batch.WriteText("Other", "T", "text");
  batch.WriteInt("settings", "a", 3);
  EXPECT_EQ(ReadWholeFile(SettingsFile()), "[Settings]\r\nA=1\r\n");  // not before Commit
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 1);
  EXPECT_EQ(ReadWholeFile(SettingsFile()), "[Settings]\r\nA=3\r\nB=1\r\n[Other]\r\nT=text\r\n");
  // A second Commit with nothing queued succeeds and does no rename.
  EXPECT_TRUE(batch.Commit());  // emptied by the first
  EXPECT_EQ(watch.RenamesOnto("Lumetra.ini"), 0);

  // A batch bound to a path in a folder that does not exist fails its Commit.
  CSettingsBatch nowhere{m_data.File("no-such-folder/Lumetra.ini")};
  nowhere.WriteInt("S", "k", 1);
  EXPECT_FALSE(nowhere.Commit());
}

TEST_F(SettingsTest, UnwritableSettingsFileKeepsDefaultsAndWorks) {
  // Even with a file that cannot be written, the startup values come out as defaults.
  SetSettingsFile(m_data.File("no-such-folder/Lumetra.ini"));
  ReadStartupSettings();
  EXPECT_EQ(AppSettings().GTSenseReadMsDelta, 1);
  EXPECT_EQ(AppSettings().Port, 8283);
}

TEST_F(SettingsTest, WindowOpeningReadsWritesBackAndAppliesTheLevel) {
  // The stored window level is applied, and the missing window keys are appended after the
  // existing line.
  WriteWholeFile(SettingsFile(), "[Settings]\r\nLogWinLevel=75\r\n");
  ReadWindowSettings();
  EXPECT_EQ(CurrentLogLevel(), 75);
  EXPECT_EQ(ReadWholeFile(SettingsFile()),
            "[Settings]\r\nLogWinLevel=75\r\nBAbsClock=0\r\nLogFileLevel=75\r\n"
            "BLogDetections=1\r\nBScrollDetections=1\r\n");
  SetCurrentLogLevel(50);
}

TEST_F(SettingsTest, SoftwareLocationIsTheProgramFolder) {
  // The program folder is stored under "Application".
  WriteSoftwareLocation();
  EXPECT_EQ(ReadTextSetting("Application", "SoftwareLocation", ""), ProgramFolder());
}

}  // namespace
