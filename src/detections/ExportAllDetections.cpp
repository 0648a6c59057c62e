/*
 * Implements the export command: under the recorded-list mutex it rewrites the file with one
 * journal line per valid detection, numbered over valid ones only, then logs the export and plays
 * the alert sound.
 */
#include "detections/ExportAllDetections.h"

#include <cstdio>
#include <mutex>

#include "base/Language.h"
#include "base/Log.h"
#include "base/Sounds.h"
#include "detections/JournalLine.h"
#include "detections/RecordedList.h"

namespace {

// Under the list lock, so that the file is one consistent state of the list.
bool WriteValidResults(const std::string& path) {
  std::lock_guard lock(RecordedListMutex());
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) return false;
  bool written = true;
  int row = 0;
  for (const CZidResultPtr& result : RecordedResultsLocked()) {
    if (!result->IsValid()) continue;
    const std::string line = JournalLine(++row, *result);
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) written = false;
  }
  // fclose is checked as well, since buffered data may fail to reach the file only when it is
  // closed.
  if (std::fclose(file) != 0) written = false;
  return written;
}

}  // namespace

bool ExportAllDetections(const std::string& path, IRecordingEvents& events) {
  // Checked before opening, so no file is created or emptied when nothing is valid.
  if (ValidResultCount() <= 0) return false;
  const bool written = WriteValidResults(path);
  LogFormat("Detections", 0,
            Tr("+ Detections exported in file [%s]",
               "+ Export des détections effectué dans le fichier [%s]"),
            path.c_str());
  events.PlaySound(kSoundAlert);
  return written;
}
