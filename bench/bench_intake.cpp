// The intake of one detection, from its JSON line to the flushed journal line: a 20,000-row
// chip table, both filters on, the detections pane model on, the log at its default level.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "BenchFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Folders.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/DetectionsPane.h"
#include "detections/Intake.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"

namespace {

constexpr int kRows = 20000;

void BM_IntakeOneDetection(benchmark::State& state) {
  CBenchFolder folder;
  setenv("TZ", "UTC0", 1);
  ForgetCachedFolders();
  SetLogFile(LogFilePath());
  AttachLogWindow(nullptr);
  SetCurrentLogLevel(50);

  // The box sends decimal chip numbers: the table maps those to bibs.
  std::string rows;
  for (int i = 0; i < kRows; ++i)
    rows += std::to_string(i + 1) + "\t" + std::to_string(500000 + i) + "\r\n";
  const std::string tablePath = folder.path + "/ChipTable.dtb";
  std::FILE* table = std::fopen(tablePath.c_str(), "wb");
  std::fwrite(rows.data(), 1, rows.size(), table);
  std::fclose(table);
  std::string reason;
  if (!LoadChipTable(tablePath, reason)) state.SkipWithError(reason.c_str());

  CSettingsValues& s = AppSettings();
  s.GTSenseType2Only = true;
  s.GTSenseIgnoreInputMsDelta = 50;
  s.GTSenseSendNumbers = 1;
  s.BLogDetections = 1;
  s.BScrollDetections = 1;
  SetReferenceDates(1781092800);  // 10 June 2026
  OpenJournal(folder.path + "/journal.dat");

  // One line per row: every detection is a new chip, so both filters look and let it pass.
  std::vector<std::string> lines;
  for (int i = 0; i < kRows; ++i) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "[{\"Chip\":%d,\"Moment\":\"2026-06-10 10:%02d:%02d.%03d\",\"TimingPoint\":"
                  "\"Finish\",\"Type\":2}]",
                  500000 + i, i / 1000 % 60, i / 10 % 60, i % 1000);
    lines.emplace_back(line);
  }

  CTSensePendingQueue queue;
  CLastBoxDetectionList cache;
  CDetectionsPaneModel pane;
  CDetectionIntake intake(queue, cache, "Box1", "[12:10000 1]");
  intake.SetDetectionsPane(&pane);
  std::size_t next = 0;
  for (auto _ : state) {
    intake.HandleLine(lines[next], MillisecondTick());
    if (++next == lines.size()) {
      state.PauseTiming();
      next = 0;
      ClearResults();
      ClearDetectionsPane(pane);
      state.ResumeTiming();
    }
  }
  CloseJournal();
  ClearResults();
  ClearChipTable();
  DetachLogWindow();
  if (intake.Counters().recorded != static_cast<int32_t>(state.iterations())) {
    state.SkipWithError("a detection was not recorded");
  }
}
BENCHMARK(BM_IntakeOneDetection)->Unit(benchmark::kMicrosecond);

}  // namespace
