#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/Chrono.h"
#include "export/BackgroundExport.h"
#include "export/ExportSchedule.h"

// The background lines export off the caller's thread. The main thread's once-a-second tick
// only decides whether an export is due (two settings reads); the snapshot, the files, the
// zip and the queueing of the uploads run on a thread of this object, one export at a time.
//
// Threads: Tick, RequestStop, Stop and the destructor belong to one thread (the main thread).
// The completion runs on the export thread, with no lock held; it must not call this object
// and should only hand the result on (the main controller posts it to its own thread); it must
// not throw.
class CBackgroundExportRunner {
 public:
  using Completion = std::function<void(const CBackgroundExportResult& result)>;
  // The export itself; RunBackgroundLinesExport unless a test gives another.
  using Work = std::function<CBackgroundExportResult()>;

  explicit CBackgroundExportRunner(Completion completion, Work work = RunBackgroundLinesExport);
  // Stop.
  ~CBackgroundExportRunner();
  CBackgroundExportRunner(const CBackgroundExportRunner&) = delete;
  CBackgroundExportRunner& operator=(const CBackgroundExportRunner&) = delete;

  // The once-a-second check, with the schedule of CExportSchedule. While an export runs the
  // tick does nothing, not even look at the schedule, so an export due meanwhile starts at the
  // first tick after it. True when this tick started an export. Never waits.
  bool Tick();
  // Test seam: the same with the current time given (seconds since 1970 and milliseconds).
  bool Tick(const CChrono& now);

  // True from the tick that starts an export until its completion has returned.
  bool IsRunning() const;
  // No export starts any more; never waits.
  void RequestStop();
  // RequestStop, then waits for the export that runs, if any, and ends the thread. The wait
  // is bounded by that export's own work (snapshot, files, zip, queueing the uploads: disk
  // work only, no network) and its completion; with no export running it returns at once. An
  // export asked for by a tick but not yet begun is dropped without a completion.
  void Stop();

  const CChrono& LastExport() const { return m_schedule.LastExport(); }

 private:
  void Run();
  // Starts the thread on first use; false (logged) when it cannot be had.
  bool EnsureThread();

  Completion m_completion;
  Work m_work;
  CExportSchedule m_schedule;  // the ticking thread's only

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_pending = false;  // an export asked for, not yet taken by the thread
  bool m_running = false;  // asked for or running, until its completion returned
  bool m_stopping = false;
  std::thread m_thread;
};
