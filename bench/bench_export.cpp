// The lines export of 200,000 detections over 8 detectors, zipped, for each of the three kinds;
// and the memory of zipping a large file (streamed in blocks).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include "BenchFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/Folders.h"
#include "base/Settings.h"
#include "export/ExportLines.h"
#include "export/ZipFile.h"

namespace {

constexpr int kDetections = 200000;
constexpr int kDetectors = 8;
constexpr int kRunners = 5000;

// 5,000 runners passing 8 detectors 5 times each, a detection every 50 ms from 08:00.
const CWorkList& Snapshot() {
  static const CWorkList list = [] {
    CWorkList made;
    made.reserve(kDetections);
    for (int i = 0; i < kDetections; ++i) {
      CZidResult recorded;
      recorded.detectorId = "Split" + std::to_string(i % kDetectors);
      recorded.bib = std::to_string(1 + (i / kDetectors) % kRunners);
      recorded.timeText = CChrono(8 * 3600 + i / 20, static_cast<uint16_t>((i % 20) * 50)).Format();
      made.push_back(std::make_unique<CWorkResult>(recorded));
    }
    return made;
  }();
  return list;
}

// Zipping a 256 MiB file: the resident set grows by the copy buffer, not by the file.
void BM_ZipLargeFileMemory(benchmark::State& state) {
  CBenchFolder folder;
  const std::string source = folder.path + "/large.bin";
  {
    std::FILE* file = std::fopen(source.c_str(), "wb");
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7919) >> 3);
    for (int i = 0; i < 256; ++i) std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
  }
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (auto _ : state) zpZipFile(source, folder.path + "/large.zip");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  state.counters["max_rss_growth_kib"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
}
BENCHMARK(BM_ZipLargeFileMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportLinesZipped(benchmark::State& state) {
  CBenchFolder folder;
  CExportLinesRequest request;
  request.snapshot = &Snapshot();
  request.minDelta.ParseTime("00:00:10");
  request.exportKind = static_cast<int>(state.range(0));
  request.exportFolder = folder.path + "/out";
  request.genericName = "race";
  request.zip = true;
  request.quiet = true;
  std::size_t files = 0;
  for (auto _ : state) {
    const CExportOutcome outcome = ExportLines(request, nullptr);
    files = outcome.created.size();
  }
  state.counters["archives"] = static_cast<double>(files);
  state.counters["archive_bytes"] =
      static_cast<double>(std::filesystem::file_size(folder.path + "/out/race.zip"));
}
BENCHMARK(BM_ExportLinesZipped)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
