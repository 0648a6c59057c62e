#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ftp/FtpQueue.h"
#include "ftp/FtpTransfer.h"

// A first-in first-out queue of transfer jobs and the one thread that performs them, one after
// the other, each with a session of its own. The program has one, behind the functions of
// FtpQueue.h; tests make their own.
class CFtpWorker : private IFtpJobHost {
 public:
  // The idle thread looks at the queue this often; a new job wakes it at once.
  static constexpr std::chrono::milliseconds kIdleWait{1000};
  // StopTransfers checks the running job this often.
  static constexpr std::chrono::milliseconds kStopCheck{200};

  CFtpWorker() = default;
  // Shutdown.
  ~CFtpWorker() override;
  CFtpWorker(const CFtpWorker&) = delete;
  CFtpWorker& operator=(const CFtpWorker&) = delete;

  // Appends a job; the queue owns it from now on. Jobs queued before Start wait for it; jobs
  // queued after Shutdown are dropped.
  void Queue(std::unique_ptr<CFtpJob> job);
  // Starts the thread, once; false when it was started before or after Shutdown. Reports
  // go to sink (may be null).
  bool Start(IFtpStatusSink* sink);
  // Replaces the sink. A report being delivered finishes on the previous one. A sink (not
  // null) wants the reports: it lifts the silence of an earlier StopTransfers(true).
  void SetSink(IFtpStatusSink* sink) {
    m_sink = sink;
    if (sink != nullptr) m_quiet = false;
  }
  // Drops every queued job; then, while a job runs, silences the reports for good (wait) or
  // aborts the job (!wait), checking every kStopCheck until it has ended. Called from a report
  // it only sets the flags, as the job cannot end while its report runs.
  void StopTransfers(bool wait);
  // Drops every queued job and silences the reports; never waits.
  void BeginStop();
  // Asks the running job to stop; never waits.
  void AbortRunning() { m_abort = true; }
  // Drops the queue, silences the reports, aborts the running job and ends the thread; returns
  // once the thread has ended. Not from a report.
  void Shutdown();

  bool IsBusy() const { return m_busy; }
  bool IsQuiet() const { return m_quiet; }
  std::size_t QueuedCount() const;

 private:
  void Run();
  bool OnWorkerThread() const { return std::this_thread::get_id() == m_threadId.load(); }
  // IFtpJobHost
  void Report(const CFtpJob& job) override;
  bool AbortRequested() const override { return m_abort || m_ending; }

  mutable std::mutex m_mutex;  // the queue's lock; also guards m_shutdown
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::unique_ptr<CFtpJob>> m_queue;
  bool m_shutdown = false;

  std::mutex m_controlMutex;  // Start against Shutdown
  bool m_started = false;
  std::thread m_thread;
  std::atomic<std::thread::id> m_threadId{};

  std::atomic<IFtpStatusSink*> m_sink{nullptr};
  std::atomic<bool> m_busy{false};   // ftpBusy: a job is being performed
  std::atomic<bool> m_abort{false};  // ftpAbort: the running job must stop
  std::atomic<bool> m_quiet{false};  // ftpQuiet: no more reports
  std::atomic<bool> m_ending{false};
};
