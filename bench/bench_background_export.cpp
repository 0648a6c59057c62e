// What the once-a-second background export check costs its caller (the main thread): with the
// export run in place (CPeriodicLinesExport) against handing it to CBackgroundExportRunner's
// thread; and the usual tick, when no export is due. 50,000 recorded detections over 8
// detectors, zipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "BenchFolder.h"
#include "base/Settings.h"
#include "detections/RecordedList.h"
#include "export/BackgroundExport.h"
#include "export/BackgroundExportRunner.h"
#include "export/Handicap.h"

namespace {

constexpr int kDetections = 50000;
constexpr int kDetectors = 8;
constexpr int kRunners = 2000;
// More than the two-minute period: every tick so spaced is due.
constexpr int kTickStep = 121;

// A data folder with the background export on (zip, no FTP) and the recorded detections.
struct CBackgroundRace {
  CBackgroundRace() {
    WriteTextSetting(kExportLinesSection, "Delta", "00:00:10");
    WriteTextSetting(kExportLinesSection, "ExportPath", folder.path + "/out");
    WriteTextSetting(kExportLinesSection, "GenericFilename", "race");
    WriteIntSetting(kExportLinesSection, "BZip", 1);
    WriteIntSetting(kBackgroundExportSection, "BExport", 1);
    WriteIntSetting(kBackgroundExportSection, "ExportPeriodMinutes", 2);
    ClearResults();
    for (int i = 0; i < kDetections; ++i) {
      AddResult("Split" + std::to_string(i % kDetectors),
                std::to_string(1 + (i / kDetectors) % kRunners), CChrono(1781082303, 0),
                CChrono(8 * 3600 + i / 20, static_cast<uint16_t>((i % 20) * 50)), 0, false);
    }
  }
  ~CBackgroundRace() { ClearResults(); }
  CBenchFolder folder;
};

// Signals each completion to the benchmark's thread.
struct CDoneSignal {
  void Add() {
    std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  void WaitFor(int wanted) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return count >= wanted; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DueTickExportInPlace(benchmark::State& state) {
  CBackgroundRace race;
  CPeriodicLinesExport periodic;
  int seconds = 1000;
  periodic.Run(CChrono(seconds, 0));  // arms
  for (auto _ : state) {
    seconds += kTickStep;
    const auto start = std::chrono::steady_clock::now();
    periodic.Run(CChrono(seconds, 0));
    state.SetIterationTime(SecondsSince(start));
  }
}
BENCHMARK(BM_DueTickExportInPlace)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

void BM_DueTickExportOnRunner(benchmark::State& state) {
  CBackgroundRace race;
  CDoneSignal done;
  CBackgroundExportRunner runner([&done](const CBackgroundExportResult&) { done.Add(); });
  int seconds = 1000;
  runner.Tick(CChrono(seconds, 0));  // arms
  int started = 0;
  for (auto _ : state) {
    seconds += kTickStep;
    const auto start = std::chrono::steady_clock::now();
    const bool began = runner.Tick(CChrono(seconds, 0));
    state.SetIterationTime(SecondsSince(start));
    if (began) ++started;
    done.WaitFor(started);  // outside the measured time: the export's own thread
    while (runner.IsRunning()) std::this_thread::yield();
  }
  state.counters["exports"] = started;
}
BENCHMARK(BM_DueTickExportOnRunner)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

// The tick of every other second: nothing due.
void BM_IdleTick(benchmark::State& state) {
  CBackgroundRace race;
  CBackgroundExportRunner runner([](const CBackgroundExportResult&) {});
  runner.Tick(CChrono(1000, 0));  // arms
  for (auto _ : state) benchmark::DoNotOptimize(runner.Tick(CChrono(1001, 0)));
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace
