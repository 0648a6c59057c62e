/*
 * Runs downloads and remote listings against a local FTP test server. The fixture creates in/ and
 * in/archive under the server root and builds download jobs with the server's site and test
 * credentials. Each job goes to RunDownload with a CRecordingHost that logs every reported state
 * and message. Tests check the result code, the started-then-done or started-then-failed state
 * sequence, the local file's final bytes and the commands the server received. ListRemoteFiles is
 * tested separately for pattern filtering, a trimmed folder name, active mode taken from settings,
 * and the failure codes -3 for a missing folder and -2 for a failed connection.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FtpRecorders.h"
#include "FtpTestFiles.h"
#include "FtpTestServer.h"
#include "base/Settings.h"
#include "ftp/FtpListing.h"
#include "ftp/FtpTransfer.h"
#include "support/LanguageScope.h"
#include "support/TempDir.h"

namespace {

class FtpDownloadTest : public testing::Test {
 protected:
  // The start of the server is asserted so that no test runs against a server that is not there.
  // The 0700 folders are created without checking the mkdir results.
  void SetUp() override {
    ASSERT_TRUE(m_server.Started());
    ::mkdir(m_server.RootFile("in").c_str(), 0700);
    ::mkdir(m_server.RootFile("in/archive").c_str(), 0700);
  }

  // Only the direction, connection fields, remote folder and name, and local path are set here;
  // every other job field keeps the value the CFtpJob constructor gives it.
  std::unique_ptr<CFtpJob> DownloadJob(const std::string& remoteName, const std::string& local,
                                       const std::string& directory) {
    auto job = std::make_unique<CFtpJob>(kFtpDownload);
    job->site = m_server.Site();
    job->user = CFtpTestServer::kUser;
    job->password = CFtpTestServer::kPassword;
    job->remoteDirectory = directory;
    job->localPath = local;
    job->remoteName = remoteName;
    return job;
  }

  // Members are built in declaration order and destroyed in reverse, so the data-folder scope
  // exists before the server and host and outlives them.
  CDataDirScope m_data;
  CTempDir m_local;
  CFtpTestServer m_server;
  CRecordingHost m_host;
};

TEST_F(FtpDownloadTest, FetchesTheRemoteFileOverTheLocalOne) {
  const std::string bytes = BinaryBytes(50000);
  WriteWholeFile(m_server.RootFile("in/detections.csv"), bytes);
  const std::string local = m_local.File("detections.csv");
  // The local file already holds other content, and the download must leave exactly the remote
  // bytes.
  WriteWholeFile(local, "an older and longer local file that must go away entirely");
  // Passive mode (1) runs first, then active mode (0). Each pass gets a fresh host so its state
  // log starts empty.
  for (const int passive : {1, 0}) {
    auto job = DownloadJob("detections.csv", local, "in");
    job->getPassive = passive;
    CRecordingHost host;
    EXPECT_EQ(RunDownload(*job, host), kFtpResultDone) << passive;
    EXPECT_EQ(host.log.States(), (std::vector<int>{kFtpStarted, kFtpDone}));
    EXPECT_EQ(ReadWholeFile(local), bytes);
  }
  const auto commands = m_server.Commands();
  // The RETR command carries the bare name with no "in/" prefix, so the folder is not part of the
  // retrieve command.
  EXPECT_NE(std::find(commands.begin(), commands.end(), "RETR detections.csv"), commands.end());
}

TEST_F(FtpDownloadTest, MissingRemoteFileSaysSoAndLeavesNoLocalFile) {
  const std::string local = m_local.File("gone.csv");
  WriteWholeFile(local, "old");
  auto job = DownloadJob("gone.csv", local, "in");
  // kFtpResultMessage is the result when the failure's reason is carried in the report message.
  EXPECT_EQ(RunDownload(*job, m_host), kFtpResultMessage);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_host.log.Reports().back().message,
            "Unknown extended error. Possible cause: remote file does not exist.");
  // After the failure the old local file is gone; it is not left with its previous content.
  EXPECT_FALSE(FileExists(local));

  CRecordingHost french;
  // CLanguageScope(true) switches messages to French for this block, and the same job then reports
  // the translated text.
  CLanguageScope scope(true);
  EXPECT_EQ(RunDownload(*job, french), kFtpResultMessage);
  EXPECT_EQ(french.log.Reports().back().message,
            "Erreur non documentée Microsoft. Cause possible : fichier distant inexistant.");
}

TEST_F(FtpDownloadTest, LocalFileThatCannotBeWrittenGivesTheFetchFailure) {
  WriteWholeFile(m_server.RootFile("in/a.csv"), "abc");
  // The local folder does not exist, so the local file cannot be written and the generic
  // fetch-failure text is reported.
  auto job = DownloadJob("a.csv", m_local.File("missing-folder/a.csv"), "in");
  EXPECT_EQ(RunDownload(*job, m_host), kFtpResultMessage);
  EXPECT_EQ(m_host.log.Reports().back().message, "M$ FtpGetFile failed");
}

TEST_F(FtpDownloadTest, ConnectionAndFolderFailuresAsForUploads) {
  // A missing remote folder gives kFtpResultDirectoryError with the server's 550 reply. The same
  // job with a wrong password then gives kFtpResultNoConnection, because the login fails before
  // the folder is reached.
  auto job = DownloadJob("a.csv", m_local.File("a.csv"), "nowhere");
  EXPECT_EQ(RunDownload(*job, m_host), kFtpResultDirectoryError);
  EXPECT_EQ(m_host.log.Reports().back().message, "SetCurrentDirectory Error: 550 (0x226)");
  job->password = "wrong";
  EXPECT_EQ(RunDownload(*job, m_host), kFtpResultNoConnection);
  EXPECT_EQ(m_host.log.Reports().back().message, "Can't connect to site " + m_server.Site());
}

using Entries = std::vector<std::pair<std::string, int64_t>>;

// Sorting makes the comparison independent of the order in which the server lists files.
Entries SortedEntries(const CFtpFileList& files) {
  Entries out;
  for (const CFtpFileDesc& f : files) out.emplace_back(f.name, f.size);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(FtpDownloadTest, ListsTheFilesOfAFolderThatMatchThePattern) {
  WriteWholeFile(m_server.RootFile("in/a.csv"), std::string(10, 'a'));
  WriteWholeFile(m_server.RootFile("in/b file.csv"), std::string(2000, 'b'));
  WriteWholeFile(m_server.RootFile("in/c.zid"), std::string(7, 'c'));
  WriteWholeFile(m_server.RootFile("top.csv"), "top");
  CFtpFileList files;
  std::string error;
  // The folder " in " still reaches in/, so blanks around the folder name are trimmed. "*.csv"
  // drops c.zid, and the blank inside "b file.csv" survives the listing.
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, CFtpTestServer::kPassword,
                            " in ", "*.csv", files, error),
            0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(SortedEntries(files), (Entries{{"a.csv", 10}, {"b file.csv", 2000}}));

  // An empty pattern keeps every file, so c.zid now appears. The result has three entries, not
  // five, so the list is replaced on each call rather than added to.
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, CFtpTestServer::kPassword, "in",
                            "", files, error),
            0);
  EXPECT_EQ(SortedEntries(files), (Entries{{"a.csv", 10}, {"b file.csv", 2000}, {"c.zid", 7}}));

  // An empty folder lists the server root. Only top.csv is a file there; the in folder is not
  // listed.
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, CFtpTestServer::kPassword, "",
                            "*", files, error),
            0);
  EXPECT_EQ(SortedEntries(files), (Entries{{"top.csv", 3}}));
}

TEST_F(FtpDownloadTest, ListingInActiveModeWhenTheSettingsSaySo) {
  // Setting BGetFileListInPassiveMode to false makes the listing open an active data connection.
  WriteFlagSetting("FtpSettings", "BGetFileListInPassiveMode", false);
  WriteWholeFile(m_server.RootFile("in/a.csv"), "abc");
  CFtpFileList files;
  std::string error;
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, CFtpTestServer::kPassword, "in",
                            "*.csv", files, error),
            0);
  EXPECT_EQ(SortedEntries(files), (Entries{{"a.csv", 3}}));
  const auto commands = m_server.Commands();
  // An EPRT or PORT command in the log shows that the client sent an address for active mode.
  EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const std::string& c) {
    return c.rfind("EPRT", 0) == 0 || c.rfind("PORT", 0) == 0;
  }));
}

TEST_F(FtpDownloadTest, ListingFailuresGiveNegativeResultsAndTexts) {
  CFtpFileList files;
  std::string error;
  // Each failure is checked with its error text. After the failed login the file list is empty.
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, CFtpTestServer::kPassword,
                            "nowhere", "*", files, error),
            -3);
  EXPECT_EQ(error, "SetCurrentDirectory Error: 550 (0x226)");
  EXPECT_EQ(ListRemoteFiles(m_server.Site(), CFtpTestServer::kUser, "wrong", "", "*", files, error),
            -2);
  EXPECT_EQ(error, "Can't connect to site " + m_server.Site());
  EXPECT_TRUE(files.empty());
}

}  // namespace
