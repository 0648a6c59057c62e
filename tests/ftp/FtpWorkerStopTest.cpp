// The stop steps that never wait (for the exit sequence) and the detaching of a status sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FtpRecorders.h"
#include "FtpTestFiles.h"
#include "FtpTestServer.h"
#include "FtpWorkerFixture.h"
#include "base/Log.h"
#include "ftp/FtpQueue.h"
#include "ftp/FtpTransfer.h"
#include "ftp/FtpWorker.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;

// An abort is honoured within about a second; this bound only keeps a broken one (which would
// wait for the 30 s reply timeout) from passing.
constexpr auto kAbortDeadline = 4s;

class FtpWorkerStopTest : public FtpWorkerSlowFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Started()); }
};

TEST_F(FtpWorkerStopTest, BeginStopReturnsAtOnceAndTheRunningUploadEndsSilently) {
  const std::string bytes = BinaryBytes(3 * kThrottle);
  CFtpWorker worker;
  worker.Queue(UploadJob(m_server, LocalFile("big.zid", bytes), "big.zid"));
  worker.Queue(UploadJob(m_server, LocalFile("next.zid", "next"), "next.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));

  worker.BeginStop();

  EXPECT_TRUE(worker.IsBusy());  // it did not wait for the upload
  EXPECT_EQ(worker.QueuedCount(), 0u);
  worker.Queue(UploadJob(m_server, LocalFile("late.zid", "late"), "late.zid"));
  EXPECT_EQ(worker.QueuedCount(), 0u);  // a job queued during the stop is dropped too
  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); }, 30s));
  EXPECT_EQ(ReadWholeFile(m_server.RootFile("big.zid")), bytes);
  EXPECT_FALSE(FileExists(m_server.RootFile("next.zid")));
  EXPECT_FALSE(FileExists(m_server.RootFile("late.zid")));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted}));

  // A sink given again takes jobs and reports again.
  worker.SetSink(&m_sink);
  worker.Queue(UploadJob(m_server, LocalFile("later.zid", "later"), "later.zid"));
  ASSERT_TRUE(m_sink.log.WaitForCount(3));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpStarted, kFtpDone}));
}

TEST_F(FtpWorkerStopTest, AbortStopsAThrottledUploadAndRemovesItsLockFile) {
  CFtpWorker worker;
  std::string name = "unchanged";
  EXPECT_FALSE(worker.Abort(&name));  // nothing runs
  EXPECT_EQ(name, "unchanged");
  worker.Queue(UploadJob(m_server, LocalFile("big.zid", BinaryBytes(16 * kThrottle)), "big.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));

  EXPECT_TRUE(worker.Abort(&name));
  EXPECT_EQ(name, "big.zid");

  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); }, kAbortDeadline));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpAborted}));
  EXPECT_EQ(m_sink.log.Reports().back().message, "Aborted");
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid.lock")));
}

// The partial ".lock" file cannot be removed from a server that stopped answering: the attempt
// gives up after kFtpCleanupTimeoutMs instead of the 30 s reply timeout.
TEST_F(FtpWorkerStopTest, AbortEndsSoonWhenTheServerStopsAnsweringMidUpload) {
  CFtpWorker worker;
  worker.Queue(UploadJob(m_server, LocalFile("big.zid", BinaryBytes(16 * kThrottle)), "big.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); }));
  m_server.Freeze();

  EXPECT_TRUE(worker.Abort());

  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); },
                      kAbortDeadline + std::chrono::milliseconds(kFtpCleanupTimeoutMs)));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpAborted}));
}

// A server that takes the connection and never says a word.
TEST_F(FtpWorkerFixture, AbortIsHonouredAgainstAServerThatNeverAnswers) {
  CLoopbackServer silent;  // the kernel completes the connection; nobody reads or writes
  CFtpWorker worker;
  worker.Queue(UploadJob(TargetOf("127.0.0.1:" + std::to_string(silent.Port())),
                         LocalFile("a.zid", "abc"), "a.zid"));
  worker.Start(&m_sink);
  ASSERT_TRUE(m_sink.log.WaitForCount(1));
  std::this_thread::sleep_for(300ms);  // well into the wait for the greeting
  ASSERT_TRUE(worker.IsBusy());

  EXPECT_TRUE(worker.Abort());

  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); }, kAbortDeadline));
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted, kFtpAborted}));
  EXPECT_EQ(m_sink.log.Reports().back().message, "Aborted");
}

// The exit sequence's calls on the process-wide worker, and its log line.
TEST_F(FtpWorkerStopTest, ProcessWideStopStepsAndTheExitLogLine) {
  AttachLogWindow(nullptr);
  StartFtpThread(&m_sink);
  SetFtpStatusSink(&m_sink);  // the worker may have been started before, for another sink
  QueueFtpJob(UploadJob(m_server, LocalFile("big.zid", BinaryBytes(16 * kThrottle)), "big.zid"));
  const bool sending = WaitFor([&] { return FileExists(m_server.RootFile("big.zid.lock")); });

  BeginStopFtpTransfers();
  const bool busyAfterStop = IsFtpBusy();
  std::string name;
  const bool aborted = AbortFtpTransfer(&name);
  if (aborted) LogFtpAbortedAtExit(name, 10);
  const bool ended = WaitFor([] { return !IsFtpBusy(); }, kAbortDeadline);
  SetFtpStatusSink(nullptr);  // the sink goes with this test

  ASSERT_TRUE(sending);
  EXPECT_TRUE(busyAfterStop);
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(ended);
  EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpStarted}));  // silenced
  EXPECT_FALSE(FileExists(m_server.RootFile("big.zid")));
  EXPECT_THAT(LogFileMessages(),
              ::testing::Contains("## FTP transfer [big.zid] still running after 10 s: aborted"));
  DetachLogWindow();
}

// A sink that stays in its report until the test lets it go, and notes what happened when.
class CLingeringSink : public IFtpStatusSink {
 public:
  void OnFtpStatus(int state, const CFtpJob&) override {
    std::unique_lock lock(m_mutex);
    m_inside = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, 20s, [this] { return m_released; });
    m_events.push_back("left report " + std::to_string(state));
  }
  bool WaitInside() {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 20s, [this] { return m_inside; });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  void Note(const std::string& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_inside = false;
  bool m_released = false;
  std::vector<std::string> m_events;
};

class FtpSinkDetachTest : public FtpWorkerFixture, public testing::WithParamInterface<bool> {};

// Detaching (null or another sink) returns only once the report in flight has left the old sink.
TEST_P(FtpSinkDetachTest, WaitsForTheReportInFlightToTheOldSink) {
  const bool toAnother = GetParam();
  CFtpTestServer server;
  ASSERT_TRUE(server.Started());
  CLingeringSink lingering;
  CFtpWorker worker;
  worker.Queue(UploadJob(server, LocalFile("a.zid", "abc"), "a.zid"));
  worker.Start(&lingering);
  ASSERT_TRUE(lingering.WaitInside());  // the start report lingers

  std::thread detacher([&] {
    worker.SetSink(toAnother ? &m_sink : nullptr);
    lingering.Note("detached");
  });
  std::this_thread::sleep_for(200ms);  // time for a detach that does not wait to come back
  lingering.Release();
  detacher.join();

  EXPECT_EQ(lingering.Events(), (std::vector<std::string>{"left report 1", "detached"}));
  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(lingering.Events().size(), 2u);  // nothing after the detach
  if (toAnother) {
    EXPECT_EQ(m_sink.log.States(), (std::vector<int>{kFtpDone}));
  }
  EXPECT_EQ(ReadWholeFile(server.RootFile("a.zid")), "abc");
}

INSTANTIATE_TEST_SUITE_P(Targets, FtpSinkDetachTest, testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Another" : "Null"); });

// A sink that detaches itself from its own report: the worker goes on, nothing waits.
TEST_F(FtpWorkerFixture, ASinkMayDetachItselfFromItsReport) {
  CFtpTestServer server;
  ASSERT_TRUE(server.Started());
  CFtpWorker worker;
  struct CSelfDetaching : IFtpStatusSink {
    CFtpWorker* worker = nullptr;
    CReportLog log;
    void OnFtpStatus(int state, const CFtpJob& job) override {
      log.Add(state, job);
      worker->SetSink(nullptr);
    }
  } sink;
  sink.worker = &worker;
  worker.Queue(UploadJob(server, LocalFile("a.zid", "abc"), "a.zid"));
  worker.Start(&sink);
  ASSERT_TRUE(WaitFor([&] { return FileExists(server.RootFile("a.zid")); }));
  ASSERT_TRUE(WaitFor([&] { return !worker.IsBusy(); }));
  EXPECT_EQ(sink.log.States(), (std::vector<int>{kFtpStarted}));
}

}  // namespace
