// The journal: one recorded detection with its line written (and, with JournalSync, made
// durable) in the temporary folder's file system; and the catch-up after an outage, where the
// main thread's maintenance call must stay short while a million waiting lines are written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"

namespace {

using Clock = std::chrono::steady_clock;

const CChrono kMoment(1781082303, 70);
const CChrono kTimeOfDay(9 * 3600 + 5 * 60 + 3, 70);

// The retry delays on a clock the benchmark moves.
Clock::time_point g_now{};
Clock::time_point BenchNow() {
  return g_now;
}

void BM_RecordWithJournal(benchmark::State& state) {
  CBenchFolder folder;
  AttachLogWindow(nullptr);
  AppSettings().JournalSync = static_cast<int>(state.range(0));
  OpenJournal(folder.path + "/journal.dat");
  for (auto _ : state) {
    benchmark::DoNotOptimize(AddResult("Finish", "1234", kMoment, kTimeOfDay, 0, true));
  }
  CloseJournal();
  ClearResults();
  AppSettings().JournalSync = 0;
  DetachLogWindow();
}
BENCHMARK(BM_RecordWithJournal)->ArgName("JournalSync")->Arg(0)->Arg(1);

// A million lines wait for a folder that appears; maintenance calls, one a second, write
// them. Reported: the longest call and the number of calls it took.
void BM_CatchUpAMillionLines(benchmark::State& state) {
  CBenchFolder folder;
  AttachLogWindow(nullptr);
  SetJournalClock(&BenchNow);
  AppSettings().JournalSync = static_cast<int>(state.range(0));
  double longest = 0;
  int calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string later = folder.path + "/later";
    std::filesystem::remove_all(later);
    OpenJournal(later + "/journal.dat");
    for (int i = 0; i < 1'000'000; ++i) AddResult("Finish", "1234", kMoment, kTimeOfDay, 0, true);
    std::filesystem::create_directory(later);
    state.ResumeTiming();
    calls = 0;
    while (JournalWaitingLines() > 0 && calls < 10'000) {
      g_now += std::chrono::seconds(1);
      const Clock::time_point start = Clock::now();
      JournalMaintenance();
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++calls;
    }
    state.PauseTiming();
    CloseJournal();
    ClearResults();
    state.ResumeTiming();
  }
  state.counters["longest_call_ms"] = longest;
  state.counters["calls"] = calls;
  SetJournalClock(nullptr);
  AppSettings().JournalSync = 0;
  DetachLogWindow();
}
BENCHMARK(BM_CatchUpAMillionLines)
    ->ArgName("JournalSync")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
