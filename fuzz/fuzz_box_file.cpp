// Feeds arbitrary bytes through the search of a box file, as the import reads one: written to a
// file, then parsed over a whole day with the anomalies shown and a small chip table loaded.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "chiptable/ChipTable.h"
#include "import/BoxFileParser.h"

namespace {

class CSilentReport : public IImportReport {
 public:
  void AddInfo(const std::string& line) override { bytes += line.size(); }
  std::size_t bytes = 0;
};

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "Europe/Paris", 1);
  char pattern[] = "/tmp/lumetra-fuzz-box-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  g_path = pattern;
  AddChipEntry("058001", 7);
  AddChipEntry("A1", 8);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CBoxFileSearch search;
  search.start.ParseDateTimeMs("20260612", "00:00:00.0");
  search.end.ParseDateTimeMs("20260612", "23:59:59.0");
  search.midnight = search.start;
  search.showAnomalies = true;
  search.purgeMs = size % 2 == 0 ? 50 : 1000;
  CSilentReport report;
  ParseBoxFile(g_path, search, report);
  for (std::size_t i = 1; i < search.detections.size(); ++i) {
    if (search.detections[i].moment < search.detections[i - 1].moment) __builtin_trap();
  }
  return 0;
}
