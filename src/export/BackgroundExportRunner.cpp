/*
 * Runs the background lines export on a worker thread started on first need. Tick, on the owning
 * thread, asks the schedule whether an export is due, then marks it pending and running under the
 * mutex and wakes the thread. The thread runs the work and the completion without the lock, then
 * clears running. Stop sets stopping, wakes the thread and joins it.
 */
#include "export/BackgroundExportRunner.h"

#include <exception>
#include <system_error>
#include <utility>

#include "base/Language.h"
#include "base/Log.h"

CBackgroundExportRunner::CBackgroundExportRunner(Completion completion, Work work)
    : m_completion(std::move(completion)), m_work(std::move(work)) {}

CBackgroundExportRunner::~CBackgroundExportRunner() {
  // Joining here keeps the thread from outliving the mutex, the work and the completion it uses.
  Stop();
}

bool CBackgroundExportRunner::Tick() {
  CChrono now;
  now.SetNow();
  return Tick(now);
}

bool CBackgroundExportRunner::Tick(const CChrono& now) {
  {
    std::lock_guard lock(m_mutex);
    // m_running is set by Tick itself, so a second tick before the thread has woken also returns
    // here.
    if (m_running || m_stopping) return false;
  }
  if (!m_schedule.Due(now) || !EnsureThread()) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    m_pending = true;
    m_running = true;
  }
  m_wake.notify_one();
  return true;
}

bool CBackgroundExportRunner::IsRunning() const {
  std::lock_guard lock(m_mutex);
  return m_running;
}

void CBackgroundExportRunner::RequestStop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
}

void CBackgroundExportRunner::Stop() {
  RequestStop();
  // The thread takes no new export once stopping: it ends after the one it runs, if any.
  if (m_thread.joinable()) m_thread.join();
}

bool CBackgroundExportRunner::EnsureThread() {
  // After Stop has joined it the thread is no longer joinable, but Tick returns earlier on
  // m_stopping, so no second thread starts.
  if (m_thread.joinable()) return true;
  try {
    m_thread = std::thread([this] { Run(); });
    return true;
  } catch (const std::system_error& error) {
    LogFormat("Export", 0,
              Tr("## Background export not done: %s", "## Export en tâche de fond non fait : %s"),
              error.what());
    return false;
  }
}

void CBackgroundExportRunner::Run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_pending || m_stopping; });
    if (m_stopping) {
      // An export asked for but not begun is dropped: a stop waits only for one that runs.
      m_pending = false;
      m_running = false;
      return;
    }
    m_pending = false;
    // Unlocked during the work, so Tick, IsRunning and RequestStop never wait on the export.
    lock.unlock();
    CBackgroundExportResult result;
    try {
      result = m_work();
    } catch (const std::exception& error) {
      // Nothing may leave the thread: the failure is the export's result.
      result = CBackgroundExportResult{};
      result.result = -1;
      result.error = error.what();
      LogFormat("Export", 0,
                Tr("## Background export not done: %s", "## Export en tâche de fond non fait : %s"),
                result.error.c_str());
    }
    if (m_completion) m_completion(result);
    lock.lock();
    // Cleared only after the completion has returned, so the next Tick can start the next export.
    m_running = false;
  }
}
