/*
 * Checks how CFtpJob takes its starting values from the FtpSettings section, and how SetServer,
 * SetLocalFile and SetRemoteName overwrite them. With no settings, a job has an empty site,
 * passive mode on for both directions, and zero state and size. Once the settings are written, a
 * new job copies the site, user, password, folder and label, and BPutInPassiveMode turns off only
 * put passive mode.
 */
#include <gtest/gtest.h>

#include "base/Settings.h"
#include "ftp/FtpJob.h"
#include "ftp/FtpServer.h"
#include "support/TempDir.h"

namespace {

TEST(FtpJob, StartsFromTheDefaultServerOfTheSettings) {
  // CDataDirScope gives the test its own settings file, and the inner block builds a job before
  // anything is written to it.
  CDataDirScope data;
  {
    const CFtpJob job(kFtpUpload);
    EXPECT_EQ(job.site, "");
    EXPECT_EQ(job.putPassive, 1);
    EXPECT_EQ(job.getPassive, 1);
    EXPECT_EQ(job.state, 0);
    EXPECT_EQ(job.fileSize, 0);
  }
  WriteTextSetting("FtpSettings", "Site", "ftp.example.org:2121");
  WriteTextSetting("FtpSettings", "User", "timer");
  WriteTextSetting("FtpSettings", "Password", "pw");
  WriteTextSetting("FtpSettings", "Directory", "/in");
  WriteTextSetting("FtpSettings", "SiteLabel", "Results");
  WriteIntSetting("FtpSettings", "BPutInPassiveMode", 0);
  const CFtpJob job(kFtpDownload);
  EXPECT_EQ(job.direction, kFtpDownload);
  EXPECT_EQ(job.site, "ftp.example.org:2121");
  EXPECT_EQ(job.user, "timer");
  EXPECT_EQ(job.password, "pw");
  EXPECT_EQ(job.remoteDirectory, "/in");
  EXPECT_EQ(job.serverLabel, "Results");
  EXPECT_EQ(job.putPassive, 0);
  // getPassive stays 1 because only the put setting was written.
  EXPECT_EQ(job.getPassive, 1);
  EXPECT_EQ(job.message, "");
}

TEST(FtpJob, ChosenServerAndLocalFileReplaceTheDefaults) {
  CDataDirScope data;
  WriteTextSetting("FtpSettings", "Site", "default.example.org");
  WriteTextSetting("FtpSettings", "Directory", "/default");
  CFtpJob job(kFtpUpload);
  CFtpServer server;
  server.label = "Backup";
  server.site = "backup.example.org";
  server.user = "bu";
  server.password = "bp";
  // The server's empty folder replaces the settings' "/default"; SetServer does not fall back to
  // the default folder.
  server.directory = "";
  job.SetServer(server);
  EXPECT_EQ(job.serverLabel, "Backup");
  EXPECT_EQ(job.site, "backup.example.org");
  EXPECT_EQ(job.user, "bu");
  EXPECT_EQ(job.password, "bp");
  EXPECT_EQ(job.remoteDirectory, "");

  WriteWholeFile(data.File("export-1.zid"), "12345");
  job.SetLocalFile(data.File("export-1.zid"));
  EXPECT_EQ(job.localPath, data.File("export-1.zid"));
  // The size is read from the file on disk, five bytes here, and the transfer is set to binary.
  EXPECT_EQ(job.fileSize, 5);
  EXPECT_EQ(job.binary, 1);
  job.SetLocalFile(data.File("missing.zid"));
  // A missing file sets the size back to 0 instead of keeping the earlier 5.
  EXPECT_EQ(job.fileSize, 0);
  job.SetRemoteName("export-1.zid");
  EXPECT_EQ(job.remoteName, "export-1.zid");
}

}  // namespace
