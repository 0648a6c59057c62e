/*
 * Tests CFtpParametersDialogModel. Open loads the default FTP server from the FtpSettings section
 * into its edits, Ok writes the edits back, and Cancel writes nothing. SetUp fills the five
 * settings before each test inside a private data folder.
 */
#include <gtest/gtest.h>

#include "base/Settings.h"
#include "ftp/FtpParametersDialogModel.h"
#include "support/TempDir.h"

namespace {

class FtpParametersDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteTextSetting("FtpSettings", "Label", "Results");
    WriteTextSetting("FtpSettings", "Site", "ftp.example.org:2121");
    WriteTextSetting("FtpSettings", "User", "timer");
    WriteTextSetting("FtpSettings", "Password", "pw");
    WriteTextSetting("FtpSettings", "Directory", "/in");
  }

  // The member is built before SetUp runs, so the settings written there land in this test's own
  // data folder.
  CDataDirScope m_data;
};

TEST_F(FtpParametersDialogTest, OpensWithTheDefaultServerOfTheSettings) {
  CFtpParametersDialogModel model;
  model.Open();
  EXPECT_EQ(model.edits.label, "Results");
  EXPECT_EQ(model.edits.site, "ftp.example.org:2121");
  EXPECT_EQ(model.edits.user, "timer");
  EXPECT_EQ(model.edits.password, "pw");
  EXPECT_EQ(model.edits.directory, "/in");
}

TEST_F(FtpParametersDialogTest, OkStoresTheEditsAsTheyAre) {
  CFtpParametersDialogModel model;
  model.Open();
  model.edits.label = "Other";
  model.edits.site = " 10.0.0.9 ";
  model.edits.user = "";
  model.edits.password = "new pw";
  model.edits.directory = "";
  model.Ok();
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Label", "?"), "Other");
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Site", "?"), "10.0.0.9");  // the ini drops blanks
  // Empty user and folder are stored as empty values, not skipped: reading them gives "" and not
  // the "?" default.
  EXPECT_EQ(ReadTextSetting("FtpSettings", "User", "?"), "");
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Password", "?"), "new pw");
  EXPECT_EQ(ReadTextSetting("FtpSettings", "Directory", "?"), "");
}

TEST_F(FtpParametersDialogTest, CancelStoresNothing) {
  // The whole settings file is kept byte for byte, so any write at all, even of unchanged values,
  // would show.
  const std::string before = ReadWholeFile(SettingsFile());
  CFtpParametersDialogModel model;
  model.Open();
  model.edits.site = "elsewhere";
  model.edits.password = "changed";
  model.Cancel();
  EXPECT_EQ(ReadWholeFile(SettingsFile()), before);
}

}  // namespace
