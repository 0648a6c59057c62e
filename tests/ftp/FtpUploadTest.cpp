/*
 * End-to-end tests of the upload job against a real FTP server that is started for each test. Each
 * fixture holds a data folder scope, a local temporary folder, the test server and a recording
 * host. UploadJob writes the local bytes and fills the job's server from the test server's site
 * and credentials. Each test runs RunUpload in place and then checks its result code, the states
 * and last report the host recorded, the files left in the server root, and the server's command
 * log. The order of that log shows the protocol: change folder, delete the final and lock names,
 * store under the lock name, then rename into place. The slow tests throttle the server and use a
 * second thread to abort or kill it midway.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FtpRecorders.h"
#include "FtpTestFiles.h"
#include "FtpTestServer.h"
#include "ftp/FtpServer.h"
#include "ftp/FtpTransfer.h"
#include "support/LanguageScope.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

// Index of the first command equal to text, or -1.
int IndexOf(const std::vector<std::string>& commands, const std::string& text) {
  const auto it = std::find(commands.begin(), commands.end(), text);
  // A missing command gives -1, so a later EXPECT_LT that puts it on the right-hand side fails
  // too.
  return it == commands.end() ? -1 : static_cast<int>(it - commands.begin());
}

bool AnyStartsWith(const std::vector<std::string>& commands, const std::string& prefix) {
  // rfind with position 0 only compares at the start, so this is a prefix test.
  return std::any_of(commands.begin(), commands.end(),
                     [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

class FtpUploadTest : public testing::Test {
 protected:
  explicit FtpUploadTest(int throttle = 0) : m_server(throttle) {}

  // An ASSERT in SetUp ends the test before its body when the server did not come up.
  void SetUp() override { ASSERT_TRUE(m_server.Started()); }

  // An upload of a fresh local file to the test server.
  std::unique_ptr<CFtpJob> UploadJob(const std::string& remoteName, const std::string& bytes,
                                     const std::string& directory = "") {
    // The local copy lives in the test's own folder, under a "local-" prefix.
    const std::string local = m_local.File("local-" + remoteName);
    WriteWholeFile(local, bytes);
    auto job = std::make_unique<CFtpJob>(kFtpUpload);
    CFtpServer server;
    server.label = "Test";
    server.site = m_server.Site();
    server.user = CFtpTestServer::kUser;
    server.password = CFtpTestServer::kPassword;
    server.directory = directory;
    job->SetServer(server);
    job->SetLocalFile(local);
    job->SetRemoteName(remoteName);
    return job;
  }

  CDataDirScope m_data;  // the job's defaults come from the settings
  CTempDir m_local;
  CFtpTestServer m_server;
  CRecordingHost m_host;
};

class FtpUploadModeTest : public FtpUploadTest, public testing::WithParamInterface<bool> {};

TEST_P(FtpUploadModeTest, SendsUnderTheLockNameThenRenamesIntoPlace) {
  const bool passive = GetParam();
  ::mkdir(m_server.RootFile("in").c_str(), 0700);
  // BinaryBytes holds CR LF pairs and lone CRs, so any text-mode transfer would change the content
  // and fail the comparison of the remote file.
  const std::string bytes = BinaryBytes(3 * 10240 + 17);
  // The folder "  in " is trimmed, so the server must receive "CWD in".
  auto job = UploadJob("export-1.zid", bytes, "  in ");
  job->putPassive = passive ? 1 : 0;

  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultDone);

  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpDone}));
  const auto reports = m_host.log.Reports();
  // On success the last report has an empty message and counts every byte as sent.
  EXPECT_EQ(reports.back().message, "");
  EXPECT_EQ(reports.back().bytesSent, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("in/export-1.zid")), bytes);
  // After the rename, nothing is left under the lock name.
  EXPECT_FALSE(FileExists(m_server.RootFile("in/export-1.zid.lock")));

  const auto commands = m_server.Commands();
  const int cwd = IndexOf(commands, "CWD in");
  const int deleteFinal = IndexOf(commands, "DELE export-1.zid");
  const int deleteLock = IndexOf(commands, "DELE export-1.zid.lock");
  const int store = IndexOf(commands, "STOR export-1.zid.lock");
  const int renameFrom = IndexOf(commands, "RNFR export-1.zid.lock");
  const int renameTo = IndexOf(commands, "RNTO export-1.zid");
  EXPECT_GE(cwd, 0);
  // The chain of EXPECT_LT checks pins the whole order: CWD, DELE of the final name, DELE of the
  // lock name, STOR, RNFR, RNTO.
  EXPECT_LT(cwd, deleteFinal);
  EXPECT_LT(deleteFinal, deleteLock);
  EXPECT_LT(deleteLock, store);
  EXPECT_LT(store, renameFrom);
  EXPECT_LT(renameFrom, renameTo);
  EXPECT_EQ(IndexOf(commands, "TYPE I") >= 0, true);
  if (passive) {
    EXPECT_TRUE(AnyStartsWith(commands, "EPSV") || AnyStartsWith(commands, "PASV"));
    EXPECT_FALSE(AnyStartsWith(commands, "EPRT") || AnyStartsWith(commands, "PORT"));
  } else {
    EXPECT_TRUE(AnyStartsWith(commands, "EPRT") || AnyStartsWith(commands, "PORT"));
    EXPECT_FALSE(AnyStartsWith(commands, "EPSV") || AnyStartsWith(commands, "PASV"));
  }
  // Every step, from login to rename, shares one control connection.
  EXPECT_EQ(m_server.SessionCount(), 1);  // one session for all the steps
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpUploadModeTest, testing::Values(true, false),
                         [](const auto& p) { return std::string(p.param ? "Passive" : "Active"); });

TEST_F(FtpUploadTest, ReplacesAnEarlierFileAndItsLockTwin) {
  WriteWholeFile(m_server.RootFile("results.csv"), "old content\r\n");
  // A stale lock file is there too; it must not stop the STOR, and no lock file may remain
  // afterwards.
  WriteWholeFile(m_server.RootFile("results.csv.lock"), "stale partial");
  auto job = UploadJob("results.csv", "new content\r\n");
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultDone);
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("results.csv")), "new content\r\n");
  EXPECT_FALSE(FileExists(m_server.RootFile("results.csv.lock")));
}

// A refused rename is a failed upload: the file never reached its final name.
TEST_F(FtpUploadTest, RefusedRenameFailsAndLeavesTheWholeFileUnderItsLockName) {
  ::mkdir(m_server.RootFile("taken.zid").c_str(), 0700);  // a folder holds the final name
  // A folder holding the final name makes the server refuse RNTO with 550, while the STOR under
  // the lock name still succeeds.
  auto job = UploadJob("taken.zid", "all the bytes");
  // kFtpResultMessage is the result for failures that are told only through the report's message
  // text.
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultMessage);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_host.log.Reports().back().message, "Can't rename taken.zid.lock to taken.zid (550)");
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("taken.zid.lock")), "all the bytes");
}

TEST_F(FtpUploadTest, EmptyLocalFileGivesAnEmptyRemoteFile) {
  auto job = UploadJob("empty.zid", "");
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultDone);
  EXPECT_TRUE(FileExists(m_server.RootFile("empty.zid")));
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("empty.zid")), "");
}

TEST_F(FtpUploadTest, BlankRemoteDirectoryStaysInTheLoginFolder) {
  // A directory of blanks and tabs counts as none, so no CWD is sent.
  auto job = UploadJob("a.zid", "abc", " \t ");
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultDone);
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("a.zid")), "abc");
  EXPECT_FALSE(AnyStartsWith(m_server.Commands(), "CWD"));
}

TEST_F(FtpUploadTest, MissingRemoteDirectoryFailsWithMinusThreeAndTheReplyCode) {
  auto job = UploadJob("a.zid", "abc", "nowhere");
  // The refused CWD shows up as the reply code in decimal and hex (550 is 0x226), and nothing is
  // stored.
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultDirectoryError);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_host.log.Reports().back().message, "SetCurrentDirectory Error: 550 (0x226)");
  EXPECT_FALSE(AnyStartsWith(m_server.Commands(), "STOR"));
}

TEST_F(FtpUploadTest, WrongPasswordFailsWithMinusTwo) {
  auto job = UploadJob("a.zid", "abc");
  // Login uses the job's own password field, so changing it after SetServer takes effect.
  job->password = "wrong";
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultNoConnection);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_host.log.Reports().back().message, "Can't connect to site " + m_server.Site());
  EXPECT_FALSE(FileExists(m_server.RootFile("a.zid")));
}

TEST_F(FtpUploadTest, SiteWhereNothingListensFailsWithMinusTwo) {
  CLoopbackServer closed;
  closed.StopListening();
  auto job = UploadJob("a.zid", "abc");
  job->site = "127.0.0.1:" + std::to_string(closed.Port());
  {
    // The French messages are on only inside this block; the stored message is checked after it
    // ends.
    CLanguageScope french(true);
    EXPECT_EQ(RunUpload(*job, m_host), kFtpResultNoConnection);
  }
  EXPECT_EQ(m_host.log.Reports().back().message, "Erreur de connexion au site " + job->site);
}

TEST_F(FtpUploadTest, SiteTextThatNamesNoHostFailsWithMinusTwo) {
  auto job = UploadJob("a.zid", "abc");
  // The site text is quoted unchanged in the message.
  job->site = "not a host:21";
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultNoConnection);
  EXPECT_EQ(m_host.log.Reports().back().message, "Can't connect to site not a host:21");
}

TEST_F(FtpUploadTest, MissingLocalFileFailsWithMinusOneWithoutConnecting) {
  auto job = UploadJob("a.zid", "abc");
  ::unlink(job->localPath.c_str());
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultNoSource);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_host.log.Reports().back().message, "Can't open sourceFile " + job->localPath);

  CRecordingHost french;
  // A folder path must also fail as NoSource, and in French.
  job->localPath = m_local.Path();  // a folder is no file to send
  {
    CLanguageScope scope(true);
    EXPECT_EQ(RunUpload(*job, french), kFtpResultNoSource);
  }
  EXPECT_EQ(french.log.Reports().back().message, "Erreur d'ouverture du fichier " + m_local.Path());
  // Neither run opened a session: the local file is checked before any connection.
  EXPECT_EQ(m_server.SessionCount(), 0);
}

TEST_F(FtpUploadTest, RemoteNameThatWouldBreakACommandIsRefusedBeforeConnecting) {
  auto job = UploadJob("a.zid", "abc");
  // The CR LF would add a second command to the line, so the name is refused before any session.
  job->remoteName = "a.zid\r\nDELE other";
  EXPECT_EQ(RunUpload(*job, m_host), kFtpResultMessage);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  EXPECT_EQ(m_server.SessionCount(), 0);
}

class FtpSlowUploadTest : public FtpUploadTest {
 protected:
  // At 256 KiB per second, the 8 MiB uploads below take about 32 s, so the abort or kill lands
  // long before the end.
  FtpSlowUploadTest() : FtpUploadTest(256 * 1024) {}
};

TEST_F(FtpSlowUploadTest, AbortLeavesNoFileUnderEitherName) {
  auto job = UploadJob("big.zid", BinaryBytes(8 * 1024 * 1024));
  // The lock file appearing shows that the STOR has begun; only then is the host's abort flag set,
  // and RunUpload sees it during the transfer.
  std::thread aborter([this] {
    WaitFor([this] { return FileExists(m_server.RootFile("big.zid.lock")); });
    m_host.abort = true;
  });
  const int result = RunUpload(*job, m_host);
  aborter.join();

  EXPECT_EQ(result, kFtpResultMessage);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpAborted}));
  EXPECT_EQ(m_host.log.Reports().back().message, "Aborted");
  // Fewer than all the bytes were sent when the abort took effect.
  EXPECT_LT(m_host.log.Reports().back().bytesSent, static_cast<int64_t>(8 * 1024 * 1024));
  EXPECT_FALSE(AnyStartsWith(m_server.Commands(), "RNFR"));
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
  // The lock file's removal is awaited rather than checked once, since it may go only after
  // RunUpload has returned.
  EXPECT_TRUE(WaitFor([this] { return !FileExists(m_server.RootFile("big.zid.lock")); }));
}

TEST_F(FtpSlowUploadTest, ConnectionLostMidwayFailsWithTheSessionErrorText) {
  auto job = UploadJob("big.zid", BinaryBytes(8 * 1024 * 1024));
  std::thread killer([this] {
    WaitFor([this] { return FileExists(m_server.RootFile("big.zid.lock")); });
    // Killing the server drops both connections in the middle of the transfer.
    m_server.Kill();
  });
  const int result = RunUpload(*job, m_host);
  killer.join();

  EXPECT_EQ(result, kFtpResultMessage);
  EXPECT_EQ(m_host.log.States(), (std::vector<int>{kFtpStarted, kFtpFailed}));
  const std::string message = m_host.log.Reports().back().message;
  EXPECT_FALSE(message.empty());
  EXPECT_NE(message, "Aborted");
  // Whatever text the broken session gives, the message stays within kFtpUploadMessageMax.
  EXPECT_LE(message.size(), kFtpUploadMessageMax);
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
}

}  // namespace
