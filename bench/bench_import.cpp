// Parsing a box file of 1,000,000 lines (about 50 MB) with a 20,000-row chip table: the time of
// one search over the whole day and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "chiptable/ChipTable.h"
#include "import/BoxFileParser.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kChips = 20000;

// A report that discards every info line, so only the parse is timed.
class CSilentReport : public IImportReport {
 public:
  void AddInfo(const std::string& /*line*/) override {}
};

// Builds its own temporary folder holding box.csv, writes the lines, then fills the chip table
// with kChips entries, and removes the folder when destroyed.
struct CBoxFile {
  CBoxFile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumetra-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : std::string();
    path = folder + "/box.csv";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    char line[128];
    for (int i = 0; i < kLines; ++i) {
      // At one read per 40 ms, the last of 1,000,000 lines comes 39,999.96 s after 08:00, at
      // 19:06:39.960, still inside the searched day.
      const int ms = i * 40;  // a read every 40 ms from 08:00
      const int seconds = 8 * 3600 + ms / 1000;
      // The chip cycles through 58000 + i % 20,500, so 500 of those chips (78000 to 78499) have no
      // row in the table.
      const int n = std::snprintf(line, sizeof line,
                                  "%06d;12/06/2026 %02d:%02d:%02d.%03d;%d;2;-65;1;A1;0\r\n",
                                  58000 + i % (kChips + 500), seconds / 3600, seconds / 60 % 60,
                                  seconds % 60, ms % 1000, i % 7);
      std::fwrite(line, 1, static_cast<std::size_t>(n), file);
    }
    std::fclose(file);
    // Chips 58000 to 77999 map to bibs 1 to 20,000.
    for (int i = 0; i < kChips; ++i) AddChipEntry(std::to_string(58000 + i), i + 1);
  }
  ~CBoxFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::string path;
};

void BM_ParseBoxFile(benchmark::State& state) {
  // Static, so the 50 MB file and the table are built once per process and not for each
  // repetition.
  static CBoxFile box;
  CBoxFileSearch search;
  search.start.ParseDateTimeMs("20260612", "00:00:00.0");
  search.end.ParseDateTimeMs("20260612", "23:59:59.0");
  search.midnight = search.start;
  CSilentReport report;
  for (auto _ : state) {
    ParseBoxFile(box.path, search, report);
    benchmark::DoNotOptimize(search.detections.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Counts the detections kept by the single parse; ru_maxrss is in KiB, so dividing by 1024 gives
  // MiB.
  state.counters["kept"] = static_cast<double>(search.detections.size());
  state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(box.path)) / 1e6;
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ParseBoxFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
