/*
 * Exercises CFtpWorker against local test servers: jobs queued before Start run one at a time in
 * queue order, and each reports a start state and then an end state to the fixture's recording
 * sink. The stop paths are checked for what they leave behind. StopTransfers(true) returns once
 * the running upload has ended, reports nothing more and drops the queue, while
 * StopTransfers(false) aborts the upload. Destroying the worker ends its job, and Shutdown refuses
 * any later work. The process-wide functions and the format of the status log lines are covered
 * too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FtpRecorders.h"
#include "FtpTestFiles.h"
#include "FtpTestServer.h"
#include "FtpWorkerFixture.h"
#include "base/Log.h"
#include "ftp/FtpQueue.h"
#include "ftp/FtpServer.h"
#include "ftp/FtpWorker.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

class FtpWorkerTest : public FtpWorkerFixture {};

// The four jobs alternate between the two servers, so each server is used twice. Ordered reports
// prove that no job overlaps the next: each start is followed by its own done before the next
// start.
TEST_F(FtpWorkerTest, TwoFilesToTwoServersRunOneAfterTheOtherInQueueOrder) {
  CFtpTestServer first;
  CFtpTestServer second;
  ASSERT_TRUE(first.Started() && second.Started());
  // The CRLF text and the binary payload are compared byte for byte on both servers, so neither
  // line endings nor binary content may be altered in transit.
  const std::string file1 = LocalFile("export-1.zid", "first file\r\n");
  const std::string file2 = LocalFile("export-2.zid", BinaryBytes(30000));
  CFtpWorker worker;
  worker.Queue(UploadJob(first, file1, "export-1.zid"));
  worker.Queue(UploadJob(second, file1, "export-1.zid"));
  worker.Queue(UploadJob(first, file2, "export-2.zid"));
  worker.Queue(UploadJob(second, file2, "export-2.zid"));
  // Start succeeds only on the first call; later calls return false with the queue untouched.
  ASSERT_TRUE(worker.Start(&m_sink));
  EXPECT_FALSE(worker.Start(&m_sink));  // once

  // Eight reports are four jobs times two states each (started, then done).
  ASSERT_TRUE(m_sink.log.WaitForCount(8));
  const auto reports = m_sink.log.Reports();
  const std::vector<std::pair<int, std::string>> expected = {
      {kFtpStarted, first.Site()},  {kFtpDone, first.Site()},    {kFtpStarted, second.Site()},
      {kFtpDone, second.Site()},    {kFtpStarted, first.Site()}, {kFtpDone, first.Site()},
      {kFtpStarted, second.Site()}, {kFtpDone, second.Site()}};
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].state, expected[i].first) << i;
    EXPECT_EQ(reports[i].site, expected[i].second) << i;
    // Reports 0 to 3 belong to the first two jobs, both of which upload export-1.zid.
    EXPECT_EQ(reports[i].remoteName, i < 4 ? "export-1.zid" : "export-2.zid") << i;
  }
  for (const CFtpTestServer* server : {&first, &second}) {
    EXPECT_EQ(ReadWholeFile(server->RootFile("export-1.zid")), "first file\r\n");
    EXPECT_EQ(ReadWholeFile(server->RootFile("export-2.zid")), BinaryBytes(30000));
  }
  // IsBusy is polled rather than read once, because the last report may arrive before the worker
  // counts itself idle.
  EXPECT_TRUE(WaitFor([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(worker.QueuedCount(), 0u);
}

// The job keeps only the path, so the file deleted after queueing fails when its turn comes, with
// a message that quotes the path. It still reports a start before the failure.
TEST_F(FtpWorkerTest, LocalFileDeletedBeforeItsTurnFailsAtOnceAndTheNextJobRuns) {
  CFtpTestServer server;
  ASSERT_TRUE(server.Started());
  const std::string gone = LocalFile("gone.zid", "soon deleted");
  const std::string kept = LocalFile("kept.zid", "kept");
  CFtpWorker worker;
  worker.Queue(UploadJob(server, gone, "gone.zid"));
  ::unlink(gone.c_str());
  worker.Queue(UploadJob(server, kept, "kept.zid"));
  worker.Start(&m_sink);

  ASSERT_TRUE(m_sink.log.WaitForCount(4));
  const auto reports = m_sink.log.Reports();
  EXPECT_EQ(m_sink.log.States(),
            (std::vector<int>{kFtpStarted, kFtpFailed, kFtpStarted, kFtpDone}));
  EXPECT_EQ(reports[1].message, "Can't open sourceFile " + gone);
  // A session count of 1 shows that the failing job never connected; it fails on opening the local
  // file, before any network step.
  EXPECT_EQ(server.SessionCount(), 1);  // the kept file's only
  EXPECT_EQ(ReadWholeFile(server.RootFile("kept.zid")), "kept");
}

class FtpWorkerSlowTest : public FtpWorkerSlowFixture {};

// Three throttle's worth of bytes keeps the upload running for several seconds. Waiting for the
// ".lock" file makes sure the stop lands mid-transfer. That file holds the partial upload, and the
// final name appears only once it is complete.
TEST_F(FtpWorkerSlowTest, StopWithWaitLetsTheRunningUploadEndSilentlyAndDropsTheQueue) {
  ASSERT_TRUE(m_server.Started());
  const std::string bytes = BinaryBytes(3 * kThrottle);
  CFtpWorker worker;
  worker.Queue(UploadJob(m_server, LocalFile("big.zid", bytes), "big.zid"));
  worker.Queue(UploadJob(m_server, LocalFile("next.zid", "next"), "next.zid"));
  worker.Queue(UploadJob(m_server, LocalFile("last.zid", "last"), "last.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));

  // This call blocks until the upload has ended, so the checks that follow need no wait. The job's
  // done report is suppressed, and IsQuiet reports that silence.
  worker.StopTransfers(true);

  EXPECT_FALSE(worker.IsBusy());
  EXPECT_TRUE(worker.IsQuiet());
  EXPECT_EQ(worker.QueuedCount(), 0u);
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("big.zid")), bytes);
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid.lock")));
  EXPECT_FALSE(FileExists(m_server.RootFile("next.zid")));
  EXPECT_FALSE(FileExists(m_server.RootFile("last.zid")));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted}));

  // A sink given again wants the reports of the jobs queued after.
  worker.SetSink(&m_sink);
  EXPECT_FALSE(worker.IsQuiet());
  worker.Queue(UploadJob(m_server, LocalFile("later.zid", "later"), "later.zid"));
  ASSERT_TRUE(m_sink.log.WaitForCount(3));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpStarted, kFtpDone}));
}

// The upload of sixteen throttle's worth cannot finish during the test. The abort is reported as
// kFtpAborted with the message "Aborted", because a stop without waiting leaves the worker not
// quiet.
TEST_F(FtpWorkerSlowTest, StopWithoutWaitAbortsTheRunningUpload) {
  ASSERT_TRUE(m_server.Started());
  CFtpWorker worker;
  worker.Queue(UploadJob(m_server, LocalFile("big.zid", BinaryBytes(16 * kThrottle)), "big.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));

  worker.StopTransfers(false);

  EXPECT_FALSE(worker.IsBusy());
  EXPECT_FALSE(worker.IsQuiet());
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpAborted}));
  EXPECT_EQ(m_sink.log.Reports().back().message, "Aborted");
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
}

// Leaving the block destroys the worker mid-upload. Only the start report reaches the sink, and
// neither the running nor the queued file reaches the server.
TEST_F(FtpWorkerSlowTest, DestroyingTheWorkerEndsTheRunningJobAndDropsTheQueue) {
  ASSERT_TRUE(m_server.Started());
  {
    CFtpWorker worker;
    worker.Queue(UploadJob(m_server, LocalFile("big.zid", BinaryBytes(16 * kThrottle)), "big.zid"));
    worker.Queue(UploadJob(m_server, LocalFile("next.zid", "next"), "next.zid"));
    worker.Start(&m_sink);
    ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));
  }
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted}));  // silenced
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
  EXPECT_FALSE(FileExists(m_server.RootFile("next.zid")));
}

// The job targets a loopback port that no longer listens, so it could only fail if it ran.
// Shutdown removes it before Start, Start then refuses, a later Queue is ignored, and the sink
// receives nothing.
TEST_F(FtpWorkerTest, ShutdownDropsQueuedJobsAndRefusesLaterOnes) {
  CFtpWorker worker;
  CLoopbackServer nobody;
  nobody.StopListening();
  auto job = std::make_unique<CFtpJob>(kFtpUpload);
  job->SetLocalFile(LocalFile("a.zid", "a"));
  job->SetRemoteName("a.zid");
  // The site is set straight on the job here, not through SetServer with a full target.
  job->site = "127.0.0.1:" + std::to_string(nobody.Port());
  worker.Queue(std::move(job));
  EXPECT_EQ(worker.QueuedCount(), 1u);
  worker.Shutdown();
  EXPECT_EQ(worker.QueuedCount(), 0u);
  EXPECT_FALSE(worker.Start(&m_sink));
  worker.Queue(std::make_unique<CFtpJob>(kFtpUpload));
  EXPECT_EQ(worker.QueuedCount(), 0u);
  EXPECT_TRUE(m_sink.log.Reports().empty());
}

// The process-wide worker: its thread then lives until the end of the test program, whose exit
// must shut it down cleanly.
TEST_F(FtpWorkerTest, ProcessWideQueueRunsJobsAndReportsToTheSink) {
  CFtpTestServer server;
  ASSERT_TRUE(server.Started());
  StartFtpThread(&m_sink);
  SetFtpStatusSink(&m_sink);  // the worker may have been started before, for another sink
  QueueFtpJob(UploadJob(server, LocalFile("a.zid", "abc"), "a.zid"));
  // The result is kept and asserted only after the stop and the detaching, so a failed wait still
  // removes this test's sink from the process-wide worker.
  const bool reported = m_sink.log.WaitForCount(2);
  StopFtpTransfers(true);
  SetFtpStatusSink(nullptr);  // the sink goes with this test
  ASSERT_TRUE(reported);
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpDone}));
  EXPECT_EQ(ReadWholeFile(server.RootFile("a.zid")), "abc");
}

// Of the five states, only start, done and failed write a log line; sending and aborted write
// none. The failure line appends the job's message after " : ".
TEST_F(FtpWorkerTest, StatusLogLinesForStartEndAndFailureOnly) {
  AttachLogWindow(nullptr);
  CFtpJob job(kFtpUpload);
  job.remoteName = "export-1.zid";
  job.message = "Can't connect to site ftp.example.org";
  for (const int state : {kFtpStarted, kFtpSending, kFtpDone, kFtpAborted, kFtpFailed}) {
    LogFtpStatus(state, job);
  }
  EXPECT_EQ(
      LogFileMessages(),
      (std::vector<std::string>{
          "++ Démarrage transfert FTP [export-1.zid]", "++ Transfert FTP terminé [export-1.zid]",
          "++ Erreur transfert FTP [export-1.zid] : Can't connect to site ftp.example.org"}));
}

}  // namespace
