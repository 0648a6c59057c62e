#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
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
  // queued after Shutdown, or after BeginStop until a sink is set again, are dropped. An upload
  // of the same local file under the same remote name to the same server (site, user, remote
  // folder) as one still waiting replaces that one in its place in the queue, so a file
  // exported again keeps its turn and a slow server never gathers copies of it; the running
  // job is never replaced. True when a waiting job was replaced.
  bool Queue(std::unique_ptr<CFtpJob> job);
  // Starts the thread, once; false when it was started before or after Shutdown. Reports
  // go to sink (may be null).
  bool Start(IFtpStatusSink* sink);
  // Replaces the sink and returns once no report is being delivered to a sink other than the
  // new one, so the previous sink's owner may go right after. Reports must therefore never
  // wait for the thread that calls this. From a report (the worker thread) it does not wait.
  // A sink (not null) wants the reports: it lifts the silence of an earlier StopTransfers(true)
  // or BeginStop and takes jobs again.
  void SetSink(IFtpStatusSink* sink);
  // Drops every queued job; then, while a job runs, silences the reports for good (wait) or
  // aborts the job (!wait), checking every kStopCheck until it has ended. Called from a report
  // it only sets the flags, as the job cannot end while its report runs. Blocks the caller:
  // not for a thread that must never wait (see BeginStop, Abort, IsBusy).
  void StopTransfers(bool wait);
  // Never waits: drops every queued job and the jobs queued later, and silences the reports
  // (a report already under way still arrives; SetSink(nullptr) waits for it). The running job
  // goes on to its end; IsBusy tells when it has ended.
  void BeginStop();
  // Never waits: asks the running job to stop; an upload stops within about a second, even
  // against a server that no longer answers, and removes its partial ".lock" file when the
  // server lets it (bounded by kFtpCleanupTimeoutMs, FtpTransfer.h). False when no job was running;
  // else true, with the running job's remote name in runningName when given.
  bool Abort(std::string* runningName = nullptr);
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

  mutable std::mutex m_mutex;  // the queue's lock; also guards m_shutdown, m_refusing, m_running
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<std::unique_ptr<CFtpJob>> m_queue;
  bool m_shutdown = false;
  bool m_refusing = false;  // after BeginStop, until a sink is set
  std::string m_runningName;

  std::mutex m_controlMutex;  // Start against Shutdown
  bool m_started = false;
  std::thread m_thread;
  std::atomic<std::thread::id> m_threadId{};

  // Never held while a sink runs: it guards which sink is current and which one a report is
  // being delivered to.
  std::mutex m_sinkMutex;
  std::condition_variable m_delivered;
  IFtpStatusSink* m_sink = nullptr;
  IFtpStatusSink* m_delivering = nullptr;

  std::atomic<bool> m_busy{false};   // ftpBusy: a job is being performed
  std::atomic<bool> m_abort{false};  // ftpAbort: the running job must stop
  std::atomic<bool> m_quiet{false};  // ftpQuiet: no more reports
  std::atomic<bool> m_ending{false};
};
