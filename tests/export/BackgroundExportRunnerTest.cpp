/*
 * Tests CBackgroundExportRunner, which on each Tick checks a schedule, starts at most one export
 * on its own thread and hands the result to a completion callback. CCompletions gathers those
 * results with the thread each arrived on. CGatedWork is passed in as the export function, so a
 * test decides when each export ends and can count how many ran at once. The fixture sets a
 * 30-second delta, an "out" folder, the name "race", zipping and a one-minute period, so ticks 61
 * seconds apart fall due.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ExportFixture.h"
#include "base/Settings.h"
#include "export/BackgroundExportRunner.h"
#include "export/Handicap.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

// Completions as the runner delivers them, with the thread each came on.
class CCompletions {
 public:
  // The result and its thread id are pushed under one lock, so index i in both vectors refers to
  // the same completion. notify_all comes after the lock is released, so a woken waiter sees the
  // new size.
  void Add(const CBackgroundExportResult& result) {
    {
      std::lock_guard lock(m_mutex);
      m_results.push_back(result);
      m_threads.push_back(std::this_thread::get_id());
    }
    m_changed.notify_all();
  }
  // Returns false after 20 s instead of hanging, so an ASSERT on it fails cleanly if the runner
  // never reports.
  bool WaitForCount(std::size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 20s, [&] { return m_results.size() >= count; });
  }
  // Returns a copy taken under the lock, because the runner's thread may still be adding.
  std::vector<CBackgroundExportResult> Results() {
    std::lock_guard lock(m_mutex);
    return m_results;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(m_mutex);
    return m_threads;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<CBackgroundExportResult> m_results;
  std::vector<std::thread::id> m_threads;
};

// An export that holds on until the test lets it go, and counts how many ran at once.
class CGatedWork {
 public:
  // Each call counts itself as started and inside, records the peak number inside, and wakes
  // WaitStarted. It then blocks until a Release is pending and consumes exactly one, so each
  // Release lets one export finish. The error text carries the start count at that moment, so the
  // first completion reads "run 1".
  CBackgroundExportResult operator()() {
    std::unique_lock lock(m_mutex);
    ++m_started;
    ++m_inside;
    m_mostAtOnce = std::max(m_mostAtOnce, m_inside);
    m_changed.notify_all();
    m_changed.wait_for(lock, 20s, [this] { return m_released > 0; });
    --m_released;
    --m_inside;
    // Logged under the same mutex as Note, so Events gives the true order of export end and stop.
    m_events.push_back("export ended");
    CBackgroundExportResult result;
    result.error = "run " + std::to_string(m_started);
    return result;
  }
  bool WaitStarted(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 20s, [&] { return m_started >= count; });
  }
  // Releases are counted, so a Release that arrives before the export starts waiting is not lost.
  void Release() {
    std::lock_guard lock(m_mutex);
    ++m_released;
    m_changed.notify_all();
  }
  // Lets another thread insert an event into the same ordered list that the export writes to.
  void Note(const std::string& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
  }
  int Started() {
    std::lock_guard lock(m_mutex);
    return m_started;
  }
  int MostAtOnce() {
    std::lock_guard lock(m_mutex);
    return m_mostAtOnce;
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_started = 0;
  int m_inside = 0;
  int m_mostAtOnce = 0;
  // Pending releases not yet used by an export.
  int m_released = 0;
  std::vector<std::string> m_events;
};

class BackgroundExportRunnerTest : public ExportFixture {
 protected:
  void SetUp() override {
    WriteTextSetting(kExportLinesSection, "Delta", "00:00:30");
    WriteTextSetting(kExportLinesSection, "ExportPath", m_data.File("out"));
    WriteTextSetting(kExportLinesSection, "GenericFilename", "race");
    // BZip makes the export produce race.zip instead of loose files.
    WriteIntSetting(kExportLinesSection, "BZip", 1);
    WriteIntSetting(kBackgroundExportSection, "BExport", 1);
    WriteIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 1);
  }

  CCompletions m_done;
  CGatedWork m_gate;
};

TEST_F(BackgroundExportRunnerTest, ExportsOnItsOwnThreadAndTheCompletionCarriesTheArchive) {
  Record("Finish", "7", "10:00:00.00");
  Record("Finish", "7", "10:30:00.00");
  CBackgroundExportRunner runner([this](const CBackgroundExportResult& r) { m_done.Add(r); });

  // The first tick only arms the schedule at 1000. At 1060 exactly one period has passed, which is
  // not yet due; one unit later the export starts.
  EXPECT_FALSE(runner.Tick(CChrono(1000, 0)));  // arms
  EXPECT_FALSE(runner.Tick(CChrono(1060, 0)));  // exactly one period: not yet
  ASSERT_TRUE(runner.Tick(CChrono(1060, 1)));

  ASSERT_TRUE(m_done.WaitForCount(1));
  // The completion must arrive on a thread other than the test's.
  EXPECT_NE(m_done.Threads()[0], std::this_thread::get_id());
  const CBackgroundExportResult result = m_done.Results()[0];
  EXPECT_EQ(result.result, 0);
  EXPECT_EQ(result.error, "");
  const std::string archive = m_data.File("out/race.zip");
  EXPECT_THAT(result.outcome.created, ElementsAre(archive));
  EXPECT_EQ(ZipEntries(archive), "race-Finish-1.zid\t28\t8\nrace-Finish-2.zid\t28\t8\n");
  EXPECT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
  // The schedule records the tick that started the export, not the time it ended.
  EXPECT_EQ(runner.LastExport(), CChrono(1060, 1));
}

TEST_F(BackgroundExportRunnerTest, AnExportThatCannotRunIsLoggedReportedAndAdvancesTheSchedule) {
  // An empty delta makes the export refuse to run.
  WriteTextSetting(kExportLinesSection, "Delta", "");
  Record("Finish", "7", "10:00:00.00");
  CBackgroundExportRunner runner([this](const CBackgroundExportResult& r) { m_done.Add(r); });
  runner.Tick(CChrono(1000, 0));
  ASSERT_TRUE(runner.Tick(CChrono(1061, 0)));

  ASSERT_TRUE(m_done.WaitForCount(1));
  EXPECT_EQ(m_done.Results()[0].result, -1);
  EXPECT_EQ(m_done.Results()[0].error, "Temps entre deux détections invalide");
  EXPECT_TRUE(m_done.Results()[0].outcome.created.empty());
  // Even a refused export moves the schedule to its start tick, so the next attempt waits a full
  // period.
  EXPECT_EQ(runner.LastExport(), CChrono(1061, 0));
  EXPECT_THAT(LogFileMessages(),
              Contains("## Background export not done: Temps entre deux détections invalide"));
}

TEST_F(BackgroundExportRunnerTest, NoTickStartsASecondExportWhileOneRuns) {
  CBackgroundExportRunner runner([this](const CBackgroundExportResult& r) { m_done.Add(r); },
                                 [this] { return m_gate(); });
  runner.Tick(CChrono(1000, 0));
  // 61 seconds after arming, so the export starts and then blocks in the gate.
  ASSERT_TRUE(runner.Tick(CChrono(1061, 0)));
  ASSERT_TRUE(m_gate.WaitStarted(1));

  // Ticks long past the period while the export runs: nothing starts, the schedule waits.
  for (const int seconds : {1200, 1300, 1400}) {
    EXPECT_FALSE(runner.Tick(CChrono(seconds, 0))) << seconds;
    EXPECT_TRUE(runner.IsRunning()) << seconds;
  }
  // Ticks during a running export neither start one nor move the schedule, which stays at 1061.
  EXPECT_EQ(runner.LastExport(), CChrono(1061, 0));
  m_gate.Release();
  ASSERT_TRUE(m_done.WaitForCount(1));
  EXPECT_EQ(m_done.Results()[0].error, "run 1");
  ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));

  // The export that fell due meanwhile starts at the first tick after.
  ASSERT_TRUE(runner.Tick(CChrono(1401, 0)));
  EXPECT_EQ(runner.LastExport(), CChrono(1401, 0));
  m_gate.Release();
  ASSERT_TRUE(m_done.WaitForCount(2));
  EXPECT_EQ(m_gate.Started(), 2);
  // A peak of 1 shows the two exports never overlapped.
  EXPECT_EQ(m_gate.MostAtOnce(), 1);
}

TEST_F(BackgroundExportRunnerTest, StopWaitsForTheRunningExportAndNothingStartsAfter) {
  CBackgroundExportRunner runner([this](const CBackgroundExportResult& r) { m_done.Add(r); },
                                 [this] { return m_gate(); });
  runner.Tick(CChrono(1000, 0));
  ASSERT_TRUE(runner.Tick(CChrono(1061, 0)));
  ASSERT_TRUE(m_gate.WaitStarted(1));

  // Stop is called from another thread because it must block until the gated export ends.
  std::thread stopper([&] {
    runner.Stop();
    m_gate.Note("stopped");
  });
  // If Stop returned without waiting, "stopped" would be noted before the release and the event
  // order check would fail.
  std::this_thread::sleep_for(200ms);  // time for a stop that does not wait to come back
  m_gate.Release();
  stopper.join();

  EXPECT_EQ(m_gate.Events(), (std::vector<std::string>{"export ended", "stopped"}));
  EXPECT_EQ(m_done.Results().size(), 1u);
  EXPECT_FALSE(runner.IsRunning());
  // After Stop, even a tick long overdue starts nothing.
  EXPECT_FALSE(runner.Tick(CChrono(5000, 0)));
  EXPECT_EQ(m_gate.Started(), 1);
}

TEST_F(BackgroundExportRunnerTest, AStopWithoutARunningExportReturnsAndStartsNothing) {
  // The optional lets the test destroy the runner at a chosen point.
  std::optional<CBackgroundExportRunner> runner;
  runner.emplace([this](const CBackgroundExportResult& r) { m_done.Add(r); },
                 [this] { return m_gate(); });
  runner->Tick(CChrono(1000, 0));
  // Requested before the due tick, so the tick at 1061 starts nothing.
  runner->RequestStop();
  EXPECT_FALSE(runner->Tick(CChrono(1061, 0)));
  runner.reset();  // no export ever ran: nothing to wait for
  EXPECT_EQ(m_gate.Started(), 0);
  EXPECT_TRUE(m_done.Results().empty());
}

TEST_F(BackgroundExportRunnerTest, AFailureThrownByTheExportBecomesItsResult) {
  int calls = 0;
  CBackgroundExportRunner runner([this](const CBackgroundExportResult& r) { m_done.Add(r); },
                                 [&calls]() -> CBackgroundExportResult {
                                   // Only the first export throws; the second returns a default
                                   // result.
                                   if (++calls == 1) throw std::runtime_error("disk on fire");
                                   return {};
                                 });
  runner.Tick(CChrono(1000, 0));
  ASSERT_TRUE(runner.Tick(CChrono(1061, 0)));
  ASSERT_TRUE(m_done.WaitForCount(1));
  ASSERT_TRUE(WaitFor([&] { return !runner.IsRunning(); }));
  // 61 seconds after the failed run at 1061, the same runner starts another export, so a thrown
  // exception does not stop later exports.
  ASSERT_TRUE(runner.Tick(CChrono(1122, 0)));  // the thread lives on
  ASSERT_TRUE(m_done.WaitForCount(2));
  // The thrown message becomes the error and the result is -1, as for a refused export, and it is
  // logged with the same prefix.
  EXPECT_EQ(m_done.Results()[0].result, -1);
  EXPECT_EQ(m_done.Results()[0].error, "disk on fire");
  EXPECT_EQ(m_done.Results()[1].result, 0);
  EXPECT_THAT(LogFileMessages(), Contains("## Background export not done: disk on fire"));
}

}  // namespace
