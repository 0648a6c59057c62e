#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "platform/IniFile.h"
#include "platform/IniRewrite.h"
#include "platform/IniText.h"

namespace {

// About 50 MB: a few real sections, then many keys that nobody reads.
const std::string& LargeSettings() {
  static const std::string bytes = [] {
    std::string text = "[Settings]\r\nLogWinLevel=50\r\n[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\n";
    text += "[Filler]\r\n";
    const std::string tail = "=" + std::string(80, 'x') + "\r\n";
    for (int n = 0; text.size() < 50u * 1024 * 1024; ++n) text += "Key" + std::to_string(n) + tail;
    return text + "[ExportDetectionLines.BackgroundExport]\r\nBExport=0\r\n";
  }();
  return bytes;
}

// Parsing a 50 MB file: what a change on disk costs once.
void BM_ParseLargeFile(benchmark::State& state) {
  for (auto _ : state) {
    CIniText text(LargeSettings());
    benchmark::DoNotOptimize(text.Value("Settings", "LogWinLevel"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeSettings().size()));
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond);

// The start-up write-back of a 50 MB file: 17 keys in one rewrite, without the disk.
void BM_RewriteLargeFile(benchmark::State& state) {
  const CIniText text(LargeSettings());
  std::vector<CIniEdit> edits;
  for (int k = 0; k < 17; ++k) edits.push_back({"Settings", "Key" + std::to_string(k), "1"});
  for (auto _ : state) benchmark::DoNotOptimize(ApplyIniEdits(text, edits));
}
BENCHMARK(BM_RewriteLargeFile)->Unit(benchmark::kMillisecond);

// The background export's check once a second, on a 50 MB file that has not changed.
void BM_ReadUnchangedLargeFile(benchmark::State& state) {
  CBenchFolder folder;
  const std::string path = folder.path + "/Lumetra.ini";
  std::ofstream(path, std::ios::binary) << LargeSettings();
  timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), old, 0);
  CIniFile::Read(path, "Settings", "LogWinLevel");
  const std::uint64_t reads = CIniFile::DiskReads();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CIniFile::Read(path, "ExportDetectionLines.BackgroundExport", "BExport"));
  }
  if (CIniFile::DiskReads() != reads) state.SkipWithError("the file was read again");
}
BENCHMARK(BM_ReadUnchangedLargeFile)->Unit(benchmark::kMicrosecond);

}  // namespace
