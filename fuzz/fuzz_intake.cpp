// Feeds arbitrary box lines through the intake of one box, as its thread would: the line,
// then the pseudo-lines that drain the pending queue. The first byte picks the settings.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"
#include "boxes/TSenseProtocol.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/DetectionsPane.h"
#include "detections/Intake.h"
#include "detections/RecordedList.h"

namespace {

constexpr std::time_t kRaceDay = 1781092800;  // 10 June 2026, 12:00 UTC

void LoadSmallChipTable() {
  char path[] = "/tmp/lumetra-fuzz-chips-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  const std::string rows = "123 1001\n124 1002\n04A1B2;125\n";
  if (write(fd, rows.data(), rows.size()) < 0) {
    // no table then: the fuzzer still runs
  }
  close(fd);
  std::string reason;
  LoadChipTable(path, reason);
  unlink(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "UTC0", 1);
  SetLogFile("");  // messages are formatted and escaped, but written nowhere
  AttachLogWindow(nullptr);
  SetCurrentLogLevel(100);
  SetReferenceDates(kRaceDay);
  LoadSmallChipTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CTSensePendingQueue queue;
  static CLastBoxDetectionList cache;
  static CDetectionsPaneModel pane;
  static CDetectionIntake intake(queue, cache, "Fuzz", "[1:10000 1]");
  static unsigned calls = 0;
  if (calls++ == 0) intake.SetDetectionsPane(&pane);
  if (size == 0) return 0;

  CSettingsValues& settings = AppSettings();
  settings.GTSenseType2Only = (data[0] & 1) != 0;
  settings.GTSenseIgnoreInputMsDelta = (data[0] & 2) ? 50 : 0;
  settings.GTSenseSendNumbers = (data[0] & 4) ? 1 : 0;
  settings.GTSenseIgnoreUnknownTags = (data[0] & 8) ? 1 : 0;
  settings.BAbsClock = (data[0] & 16) ? 1 : 0;

  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
  intake.HandleLine(line, MillisecondTick());
  while (!queue.Empty()) intake.HandleLine(kBufferedDetection, MillisecondTick());

  if (calls % 4096 == 0) {  // keep memory flat over a long run
    ClearResults();
    ClearDetectionsPane(pane);
  }
  return 0;
}
