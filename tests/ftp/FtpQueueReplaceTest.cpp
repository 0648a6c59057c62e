// A new upload of a file still waiting for the same server replaces the waiting one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FtpRecorders.h"
#include "FtpTestFiles.h"
#include "FtpTestServer.h"
#include "FtpWorkerFixture.h"
#include "ftp/FtpWorker.h"
#include "support/LoopbackServer.h"

namespace {

class FtpQueueReplaceTest : public FtpWorkerFixture {};

// Each case queues other.zip and race.zip to one target on an idle worker, then queues a changed
// copy of the race.zip job. Queue returns true, and the count stays at 2, only when the copy
// replaces the waiting job. The site, user, remote folder, remote name and direction all decide
// whether jobs match. The password does not, and folders are compared after trimming blanks.
TEST_F(FtpQueueReplaceTest, OnlyTheSameFileToTheSamePlaceOnTheSameServerReplaces) {
  const std::string file = LocalFile("race.zip", "archive");
  const std::string other = LocalFile("other.zip", "archive");
  struct Case {
    const char* what;
    void (*change)(CFtpJob& job);
    bool replaces;
  };
  const Case cases[] = {
      {"same file, same server", [](CFtpJob&) {}, true},
      {"new password only", [](CFtpJob& job) { job.password = "changed"; }, true},
      {"same folder with blanks", [](CFtpJob& job) { job.remoteDirectory = " in "; }, true},
      {"another site", [](CFtpJob& job) { job.site = "127.0.0.2:21"; }, false},
      {"another user", [](CFtpJob& job) { job.user = "other"; }, false},
      {"another remote folder", [](CFtpJob& job) { job.remoteDirectory = "out"; }, false},
      {"another remote name", [](CFtpJob& job) { job.remoteName = "race-2.zip"; }, false},
      {"a download", [](CFtpJob& job) { job.direction = kFtpDownload; }, false},
  };
  // The target's folder "in" is what " in " must equal once its blanks are trimmed.
  CFtpServer target = TargetOf("127.0.0.1:21");
  target.directory = "in";
  for (const Case& c : cases) {
    // A fresh worker for each case means each case starts with an empty queue.
    CFtpWorker worker;  // not started: every job waits
    worker.Queue(UploadJob(target, other, "other.zip"));
    worker.Queue(UploadJob(target, file, "race.zip"));
    auto again = UploadJob(target, file, "race.zip");
    c.change(*again);
    EXPECT_EQ(worker.Queue(std::move(again)), c.replaces) << c.what;
    EXPECT_EQ(worker.QueuedCount(), c.replaces ? 2u : 3u) << c.what;
  }
}

// The replacement takes the waiting job's place and carries its own fields.
TEST_F(FtpQueueReplaceTest, TheNewerJobRunsInTheWaitingOnesPlace) {
  CFtpTestServer first;
  CFtpTestServer second;
  ASSERT_TRUE(first.Started() && second.Started());
  const std::string file1 = LocalFile("race-1.zid", "one");
  const std::string file2 = LocalFile("race-2.zid", "two");
  // stale points at the first server with a wrong password. It is replaced before the worker
  // starts, so its old password is never used.
  CFtpServer stale = TargetOf(first.Site());
  stale.password = "an old password";
  CFtpWorker worker;
  // Queue returns false when it adds a job and true only when it replaces one.
  EXPECT_FALSE(worker.Queue(UploadJob(stale, file1, "race-1.zid")));
  EXPECT_FALSE(worker.Queue(UploadJob(first, file2, "race-2.zid")));
  // Same file and name, but a different site, so nothing is replaced.
  EXPECT_FALSE(worker.Queue(UploadJob(second, file1, "race-1.zid")));  // another server
  EXPECT_TRUE(worker.Queue(UploadJob(first, file1, "race-1.zid")));
  // Three jobs remain: race-1.zid to first, in the replaced job's place at the front, then
  // race-2.zid to first, then race-1.zid to second.
  EXPECT_EQ(worker.QueuedCount(), 3u);
  ASSERT_TRUE(worker.Start(&m_sink));

  // Six reports are expected, a started and a done for each of the three jobs, in queue order.
  ASSERT_TRUE(m_sink.log.WaitForCount(6));
  const auto reports = m_sink.log.Reports();
  const std::vector<std::pair<std::string, std::string>> order = {
      {"race-1.zid", first.Site()}, {"race-2.zid", first.Site()}, {"race-1.zid", second.Site()}};
  ASSERT_EQ(reports.size(), 6u);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // Even indexes are started reports and odd indexes are done reports, and i / 2 picks the job.
    // For example, i = 3 is the done report for race-2.zid on the first server.
    EXPECT_EQ(reports[i].state, i % 2 == 0 ? kFtpStarted : kFtpDone) << i << reports[i].message;
    EXPECT_EQ(reports[i].remoteName, order[i / 2].first) << i;
    EXPECT_EQ(reports[i].site, order[i / 2].second) << i;
  }
  // "one" on the first server shows that the replacing job, with the right password, did the
  // upload.
  EXPECT_EQ(ReadWholeFile(first.RootFile("race-1.zid")), "one");
  EXPECT_EQ(ReadWholeFile(second.RootFile("race-1.zid")), "one");
}

class FtpQueueReplaceSlowTest : public FtpWorkerSlowFixture {};

TEST_F(FtpQueueReplaceSlowTest, TheRunningUploadIsNeverReplaced) {
  ASSERT_TRUE(m_server.Started());
  // The file is three times kThrottle, so the slow fixture's server keeps the upload running for a
  // while.
  const std::string big = LocalFile("big.zid", BinaryBytes(3 * kThrottle));
  CFtpWorker worker;
  worker.Queue(UploadJob(m_server, big, "big.zid"));
  worker.Start(&m_sink);
  // Waits until the server holds big.zid.lock, which marks that the first upload has begun.
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));

  // The running job cannot be replaced, so the identical job is added as a new waiting job.
  EXPECT_FALSE(worker.Queue(UploadJob(m_server, big, "big.zid")));  // waits behind it
  EXPECT_TRUE(worker.Queue(UploadJob(m_server, big, "big.zid")));   // replaces the waiting one
  // Only the one waiting job is counted; the running upload is not part of QueuedCount.
  EXPECT_EQ(worker.QueuedCount(), 1u);

  ASSERT_TRUE(m_sink.log.WaitForCount(4, std::chrono::seconds(30)));
  // Two full uploads take place: the running one finishes, then the replacing job runs.
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpDone, kFtpStarted, kFtpDone}));
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("big.zid")), BinaryBytes(3 * kThrottle));
}

}  // namespace
