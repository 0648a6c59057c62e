#include "detections/Journal.h"

#include "platform/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "detections/JournalLine.h"
#include "detections/RecordedList.h"

namespace {

constexpr const char* kLogCategory = "Journal";

// Guarded by RecordedListMutex().
struct CJournalState {
  int fd = -1;
  std::string path;
  bool writeErrorReported = false;
};

CJournalState& State() {
  static CJournalState state;
  return state;
}

// Appending with O_APPEND, every line lands at the end whole; the descriptor is not handed
// to programs we start.
int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

// The slow open and close run outside the list lock; only the swap of the handle is inside.
void SwitchJournal(const std::string& path, bool keepSamePath) {
  {
    std::lock_guard lock(RecordedListMutex());
    if (keepSamePath && State().fd >= 0 && State().path == path) return;
  }
  const int opened = OpenForAppend(path);
  int previous = -1;
  {
    std::lock_guard lock(RecordedListMutex());
    previous = State().fd;
    State().fd = opened;
    State().path = path;
    State().writeErrorReported = false;
  }
  CloseDescriptor(previous);
  LogFormat(kLogCategory, 0,
            Tr("Opening detection file : %s", "Ouverture fichier de détections : %s"),
            path.c_str());
  if (opened < 0) {
    LogFormat(
        kLogCategory, 0,
        Tr("Error opening detection file : %s", "Erreur ouverture fichier de détections : %s"),
        path.c_str());
  }
}

}  // namespace

void OpenJournal(const std::string& path) {
  SwitchJournal(path, true);
}

void ReopenJournal(const std::string& path) {
  SwitchJournal(path, false);
}

void CloseJournal() {
  int previous = -1;
  {
    std::lock_guard lock(RecordedListMutex());
    previous = State().fd;
    State().fd = -1;
  }
  CloseDescriptor(previous);
}

std::string MakeJournalPath() {
  return MakeJournalPath(std::time(nullptr));
}

std::string MakeJournalPath(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char name[128];
  std::snprintf(name, sizeof name, "/Lumetra-%4d%02d%02d-%02d%02d%02d.dat", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return LogFolder() + name;
}

std::string JournalPath() {
  std::lock_guard lock(RecordedListMutex());
  return State().path;
}

bool IsJournalOpen() {
  std::lock_guard lock(RecordedListMutex());
  return State().fd >= 0;
}

std::string WriteJournalLineLocked(int row, const CZidResult& result) {
  CJournalState& state = State();
  if (state.fd < 0) return {};
  if (WriteAll(state.fd, JournalLine(row, result))) return {};
  if (state.writeErrorReported) return {};
  state.writeErrorReported = true;
  return state.path;
}

void LogJournalWriteError(const std::string& path) {
  LogFormat(
      kLogCategory, 0,
      Tr("### Error writing detection file : %s", "### Erreur écriture fichier de détections : %s"),
      path.c_str());
}
