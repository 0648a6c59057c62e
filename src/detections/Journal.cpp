#include "detections/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Alert.h"
#include "base/Folders.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "detections/JournalBacklog.h"
#include "detections/JournalLine.h"
#include "platform/FileWrite.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kLogCategory = "Journal";

// A failed write is tried again by the next detection after this, or by the next maintenance
// call; a journal that could not be opened, every 5 seconds.
constexpr auto kWriteRetry = 500ms;
constexpr auto kOpenRetry = 5s;
// A once-a-second timer may come a little early; that must not skip a retry.
constexpr auto kTimerSlack = 50ms;
// One write: a box thread writes at most this before its own line; maintenance a few of them,
// within a small time budget, so that the main thread is never held long.
constexpr std::size_t kChunkBytes = 256 << 10;
constexpr int kMaintenanceChunks = 8;
constexpr auto kMaintenanceTime = 10ms;
// Also bounded in bytes, for lines with very long fields.
constexpr std::size_t kWaitingBytesMax = 128 << 20;

// Lines on their way to the file, in recording order. Its lock is a leaf: AddResult takes it
// inside the list lock, writers inside their turn.
struct CQueue {
  std::mutex mutex;
  bool accepting = false;  // a journal is wanted: open, or waiting to be opened again
  std::string path;        // the path last asked for
  CJournalBacklog backlog{kJournalWaitingLinesMax, kWaitingBytesMax};
  std::size_t dropped = 0;  // lines dropped by the bound, not yet logged
};

enum class EHealth { kWriting, kFailing, kCatchingUp };

// The file. Guarded by turn, held for each write, so lines reach the file in queue order.
struct CWriter {
  std::mutex turn;
  int fd = -1;
  std::string path;
  EHealth health = EHealth::kWriting;
  Clock::time_point nextTry{};  // while failing: the next write or open attempt
  std::size_t caughtUp = 0;     // lines written since writing failed
  off_t tornEnd = -1;           // >= 0: a torn line to cut away before the next write
};

CQueue& Queue() {
  static CQueue queue;
  return queue;
}

CWriter& Writer() {
  static CWriter writer;
  return writer;
}

std::atomic<bool> g_open{false};
std::atomic<JournalClock> g_clock{nullptr};

Clock::time_point Now() {
  const JournalClock clock = g_clock.load();
  return clock ? clock() : Clock::now();
}

const char* Plural(std::size_t count) {
  return count > 1 ? "s" : "";
}

// What to log once every lock is released.
class CNotes {
 public:
  void Log(std::string text) { m_entries.push_back({false, std::move(text)}); }
  void Alert(std::string text) { m_entries.push_back({true, std::move(text)}); }
  void Emit() const {
    for (const auto& [alert, text] : m_entries) {
      if (alert) {
        ::Alert(text, nullptr);
      } else {
        LogFormat(kLogCategory, 0, "%s", text.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<bool, std::string>> m_entries;
};

void NoteOpening(const std::string& path, CNotes& notes) {
  notes.Log(FormatText(Tr("Opening detection file : %s", "Ouverture fichier de détections : %s"),
                       path.c_str()));
}

void NoteOpenError(const std::string& path, CNotes& notes) {
  notes.Log(FormatText(
      Tr("Error opening detection file : %s", "Erreur ouverture fichier de détections : %s"),
      path.c_str()));
}

void NoteAlert(const std::string& path, int error, CNotes& notes) {
  const std::string reason = std::generic_category().message(error);
  notes.Alert(FormatText(Tr("Detection file %s cannot be written (%s): detections are kept in "
                            "memory and written as soon as it works again",
                            "Le fichier de détections %s ne peut pas être écrit (%s) : les "
                            "détections sont gardées en mémoire et écrites dès qu'il "
                            "fonctionne de nouveau"),
                         path.c_str(), reason.c_str()));
}

// Appending with O_APPEND, every line lands at the end; the descriptor is not handed to
// programs we start.
int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

// With "JournalSync", lines are made durable. A file that cannot be synced by its nature (a
// device) is no failure. Returns errno or 0.
int SyncWhenAsked(int fd) {
  if (!AppSettings().JournalSync.load() || ::fdatasync(fd) == 0) return 0;
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

bool ReadyToRetry(const CWriter& writer, Clock::time_point now) {
  return now + kTimerSlack >= writer.nextTry;
}

// The functions below ending in "Turn" run with the writer's turn held.

void NoteDroppedTurn(const CWriter& writer, CNotes& notes) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(Queue().mutex);
    std::swap(dropped, Queue().dropped);
  }
  if (dropped == 0) return;
  notes.Log(FormatText(Tr("### Detection file %s: memory bound reached, %zu oldest waiting "
                          "line%s dropped",
                          "### Fichier de détections %s : limite mémoire atteinte, abandon de "
                          "%zu ligne%s en attente parmi les plus anciennes"),
                       writer.path.c_str(), dropped, Plural(dropped)));
}

void FailTurn(CWriter& writer, int error, Clock::time_point now, CNotes& notes) {
  if (writer.health != EHealth::kFailing) {
    writer.health = EHealth::kFailing;
    notes.Log(FormatText(Tr("### Error writing detection file : %s",
                            "### Erreur écriture fichier de détections : %s"),
                         writer.path.c_str()));
    NoteAlert(writer.path, error, notes);
  }
  writer.nextTry = now + kWriteRetry;
}

// lines more reached the file; waiting lines are still in the queue.
void SucceedTurn(CWriter& writer, std::size_t lines, std::size_t waiting, CNotes& notes) {
  if (writer.health == EHealth::kWriting) return;
  writer.caughtUp += lines;
  if (waiting == 0) {
    notes.Log(FormatText(Tr("+ Detection file %s written again: %zu waiting line%s caught up",
                            "+ Fichier de détections %s de nouveau écrit : rattrapage de %zu "
                            "ligne%s en attente"),
                         writer.path.c_str(), writer.caughtUp, Plural(writer.caughtUp)));
    writer.health = EHealth::kWriting;
    writer.caughtUp = 0;
    NoteDroppedTurn(writer, notes);
  } else if (writer.health == EHealth::kFailing) {
    notes.Log(FormatText(Tr("+ Writing detection file %s again: %zu line%s still waiting",
                            "+ Ecriture du fichier de détections %s reprise : encore %zu "
                            "ligne%s en attente"),
                         writer.path.c_str(), waiting, Plural(waiting)));
    writer.health = EHealth::kCatchingUp;
  }
}

void PutBackTurn(std::string_view lines) {
  std::lock_guard lock(Queue().mutex);
  Queue().dropped += Queue().backlog.PutBack(lines);
}

// Writes the oldest waiting lines, at most kChunkBytes of them. True when all of them went in;
// empty tells whether the queue was empty after they were taken.
bool WriteChunkTurn(CWriter& writer, Clock::time_point now, bool& empty, CNotes& notes) {
  std::string chunk;
  std::size_t waiting = 0;
  {
    std::lock_guard lock(Queue().mutex);
    chunk = Queue().backlog.TakeFront(kChunkBytes);
    waiting = Queue().backlog.Lines();
  }
  empty = waiting == 0;
  if (chunk.empty()) return false;
  if (writer.tornEnd >= 0) {
    if (!CutFileTo(writer.fd, writer.tornEnd)) {
      const int error = errno;
      PutBackTurn(chunk);
      FailTurn(writer, error, now, notes);
      return false;
    }
    writer.tornEnd = -1;
  }
  const CLineAppendResult appended = AppendWholeLines(writer.fd, chunk);
  const std::size_t lines = CountLines(std::string_view(chunk).substr(0, appended.kept));
  const int syncError = appended.kept > 0 ? SyncWhenAsked(writer.fd) : 0;
  if (appended.kept < chunk.size()) {
    PutBackTurn(std::string_view(chunk).substr(appended.kept));
    writer.tornEnd = appended.tornEnd;
  }
  if (appended.error != 0 || syncError != 0) {
    if (writer.health != EHealth::kWriting) writer.caughtUp += lines;
    FailTurn(writer, appended.error != 0 ? appended.error : syncError, now, notes);
    return false;
  }
  SucceedTurn(writer, lines, waiting, notes);
  return true;
}

void DrainTurn(CWriter& writer, int chunks, Clock::time_point now, CNotes& notes) {
  if (writer.fd < 0) return;
  if (writer.health == EHealth::kFailing && !ReadyToRetry(writer, now)) return;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < chunks; ++i) {
    bool empty = true;
    if (!WriteChunkTurn(writer, now, empty, notes) || empty) return;
    if (Clock::now() - start >= kMaintenanceTime) return;
  }
}

bool QueueEmpty() {
  std::lock_guard lock(Queue().mutex);
  return Queue().backlog.Empty();
}

// A journal waiting to be opened: tries now. logged: each attempt says so (an explicit open),
// or only the one that works (the periodic retry).
void ReopenTurn(CWriter& writer, Clock::time_point now, bool logged, CNotes& notes) {
  const int fd = OpenForAppend(writer.path);
  if (fd < 0) {
    if (logged) {
      NoteOpening(writer.path, notes);
      NoteOpenError(writer.path, notes);
    }
    writer.nextTry = now + kOpenRetry;
    return;
  }
  NoteOpening(writer.path, notes);
  writer.fd = fd;
  writer.tornEnd = -1;
  writer.nextTry = now;
  g_open = true;
  DrainTurn(writer, kMaintenanceChunks, now, notes);
  // Nothing was waiting: the resumption is logged all the same.
  if (writer.health == EHealth::kFailing && QueueEmpty()) SucceedTurn(writer, 0, 0, notes);
}

// The journal being closed or replaced: its own waiting lines get a last try at its own file;
// those that cannot be written are given up and counted.
void FinishTurn(CWriter& writer, const std::string& waiting, CNotes& notes) {
  const std::size_t lines = CountLines(waiting);
  std::size_t written = 0;
  if (lines > 0 && writer.fd < 0 && !writer.path.empty()) writer.fd = OpenForAppend(writer.path);
  if (lines > 0 && writer.fd >= 0 && (writer.tornEnd < 0 || CutFileTo(writer.fd, writer.tornEnd))) {
    const CLineAppendResult appended = AppendWholeLines(writer.fd, waiting);
    written = CountLines(std::string_view(waiting).substr(0, appended.kept));
    if (appended.error == 0 && SyncWhenAsked(writer.fd) == 0) {
      SucceedTurn(writer, written, 0, notes);
    }
  }
  NoteDroppedTurn(writer, notes);
  const std::size_t lost = lines - written;
  if (lost > 0) {
    notes.Log(FormatText(Tr("### Detection file %s closed: %zu waiting line%s not written",
                            "### Fichier de détections %s fermé : abandon de %zu ligne%s en "
                            "attente"),
                         writer.path.c_str(), lost, Plural(lost)));
  }
  if (writer.fd >= 0) ::close(writer.fd);
  writer.fd = -1;
  writer.tornEnd = -1;
  writer.caughtUp = 0;
  writer.health = EHealth::kWriting;
}

// path null: close only. The slow open runs before the turn is taken; the turn covers the swap
// of the queue and of the file, so no line is written to a file it does not belong to.
void SwitchJournal(const std::string* path, bool keepSamePath) {
  CNotes notes;
  CWriter& writer = Writer();
  const Clock::time_point now = Now();
  if (path != nullptr && keepSamePath) {
    bool same = false;
    {
      std::lock_guard turn(writer.turn);
      {
        std::lock_guard lock(Queue().mutex);
        same = Queue().accepting && Queue().path == *path;
      }
      if (same && writer.fd >= 0) return;
      if (same) ReopenTurn(writer, now, true, notes);
    }
    if (same) {
      notes.Emit();
      return;
    }
  }
  const int opened = path != nullptr ? OpenForAppend(*path) : -1;
  const int openError = errno;
  {
    std::lock_guard turn(writer.turn);
    std::string waiting;
    {
      std::lock_guard lock(Queue().mutex);
      waiting = Queue().backlog.TakeAll();
      Queue().accepting = path != nullptr;
      if (path != nullptr) Queue().path = *path;
    }
    FinishTurn(writer, waiting, notes);
    if (path != nullptr) writer.path = *path;
    writer.fd = opened;
    writer.health = path != nullptr && opened < 0 ? EHealth::kFailing : EHealth::kWriting;
    writer.nextTry = now + kOpenRetry;
    g_open = opened >= 0;
  }
  if (path != nullptr) {
    NoteOpening(*path, notes);
    if (opened < 0) {
      NoteOpenError(*path, notes);
      NoteAlert(*path, openError, notes);
    }
  }
  notes.Emit();
}

}  // namespace

void OpenJournal(const std::string& path) {
  SwitchJournal(&path, true);
}

void ReopenJournal(const std::string& path) {
  SwitchJournal(&path, false);
}

void CloseJournal() {
  SwitchJournal(nullptr, false);
}

void JournalMaintenance() {
  CNotes notes;
  {
    CWriter& writer = Writer();
    std::unique_lock turn(writer.turn, std::try_to_lock);
    if (!turn.owns_lock()) return;  // a box thread is writing: it drains meanwhile
    {
      std::lock_guard lock(Queue().mutex);
      if (!Queue().accepting) return;
    }
    const Clock::time_point now = Now();
    if (writer.fd < 0) {
      if (ReadyToRetry(writer, now)) ReopenTurn(writer, now, false, notes);
    } else {
      DrainTurn(writer, kMaintenanceChunks, now, notes);
    }
    NoteDroppedTurn(writer, notes);
  }
  notes.Emit();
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
  std::lock_guard lock(Queue().mutex);
  return Queue().path;
}

bool IsJournalOpen() {
  return g_open.load();
}

std::size_t JournalWaitingLines() {
  std::lock_guard lock(Queue().mutex);
  return Queue().backlog.Lines();
}

bool QueueJournalLineLocked(int row, const CZidResult& result) {
  CQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  if (!queue.accepting) return false;
  queue.dropped += queue.backlog.Push(JournalLine(row, result));
  return true;
}

void WriteWaitingJournalLines() {
  CNotes notes;
  {
    CWriter& writer = Writer();
    std::lock_guard turn(writer.turn);
    DrainTurn(writer, 1, Now(), notes);
  }
  notes.Emit();
}

void SetJournalWaitingLimit(std::size_t lines) {
  std::lock_guard lock(Queue().mutex);
  Queue().backlog.SetLimits(lines, kWaitingBytesMax);
}

void SetJournalClock(JournalClock clock) {
  g_clock = clock;
}
