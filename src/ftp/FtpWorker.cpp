/*
 * Keeps a first-in first-out queue of transfer jobs under m_mutex and runs them one at a time on
 * the thread that Start creates. Run takes the front job, marks it busy, hands it to RunUpload or
 * RunDownload with this object as host, then destroys it, clears the busy state and wakes any
 * waiter on m_idle. Transfers call back into Report, which passes each state change to the current
 * sink with no lock held, recording the target in m_delivering so SetSink can wait for a delivery
 * to another sink to end. The stop calls act through flags the transfers read: m_abort and
 * m_ending make AbortRequested true, and m_quiet silences reports.
 */
#include "ftp/FtpWorker.h"

#include <utility>

#include "platform/TextUtil.h"

namespace {

// Uploads that put the same file at the same place on the same server.
bool IsSameUpload(const CFtpJob& a, const CFtpJob& b) {
  // Both jobs must be uploads; the remote folders are compared after both go through TrimBlanks,
  // while every other field must match exactly.
  return a.direction == kFtpUpload && b.direction == kFtpUpload && a.localPath == b.localPath &&
         a.remoteName == b.remoteName && a.site == b.site && a.user == b.user &&
         TrimBlanks(a.remoteDirectory) == TrimBlanks(b.remoteDirectory);
}

}  // namespace

CFtpWorker::~CFtpWorker() {
  Shutdown();
}

bool CFtpWorker::Queue(std::unique_ptr<CFtpJob> job) {
  if (!job) return false;
  std::unique_ptr<CFtpJob> replaced;  // deleted on return, after the lock
  {
    std::lock_guard lock(m_mutex);
    if (m_shutdown || m_refusing) return false;  // the job is deleted on return
    // The first waiting match takes the new job in its own slot, so the upload keeps that job's
    // position in the queue.
    for (std::unique_ptr<CFtpJob>& waiting : m_queue) {
      if (!IsSameUpload(*waiting, *job)) continue;
      replaced = std::exchange(waiting, std::move(job));
      return true;  // no wake-up needed: the queue did not grow
    }
    m_queue.push_back(std::move(job));
  }
  // Notified after the lock is released; the false returned here for an appended job is the same
  // value as for a refused one.
  m_wake.notify_one();
  return false;
}

bool CFtpWorker::Start(IFtpStatusSink* sink) {
  // m_controlMutex keeps Start and Shutdown from interleaving, so no thread is created once
  // Shutdown has looked at joinable.
  std::lock_guard control(m_controlMutex);
  if (m_started) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_shutdown) return false;
  }
  m_started = true;
  {
    std::lock_guard lock(m_sinkMutex);
    m_sink = sink;
  }
  // The thread uses this object, so it must end first; the destructor's Shutdown joins it.
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CFtpWorker::SetSink(IFtpStatusSink* sink) {
  // A non-null sink reopens the queue that BeginStop closed and, below, clears m_quiet.
  if (sink != nullptr) {
    std::lock_guard lock(m_mutex);
    m_refusing = false;
  }
  std::unique_lock lock(m_sinkMutex);
  m_sink = sink;
  if (sink != nullptr) m_quiet = false;
  // A report calling this is itself the delivery in flight: waiting would never end.
  if (OnWorkerThread()) return;
  // Blocks until the delivery in flight, if any, targets the new sink or none. Example: a report
  // is being delivered to sink A; SetSink(B) stores B, then waits until Report clears m_delivering
  // and notifies m_delivered.
  m_delivered.wait(lock, [this] { return m_delivering == nullptr || m_delivering == m_sink; });
}

std::size_t CFtpWorker::QueuedCount() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

void CFtpWorker::StopTransfers(bool wait) {
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out under the lock and cleared after it, so the jobs' destructors run without
    // m_mutex held.
    dropped.swap(m_queue);
  }
  dropped.clear();
  const bool fromReport = OnWorkerThread();
  std::unique_lock lock(m_mutex);
  // Each round sets the flag again and waits at most kStopCheck; Run clears m_busy under m_mutex
  // and notifies m_idle when a job ends.
  while (m_busy) {
    if (wait) {
      m_quiet = true;
    } else {
      m_abort = true;
    }
    // On the worker thread the running job is the caller's own and cannot end while it waits, so
    // only the flag is set.
    if (fromReport) return;
    m_idle.wait_for(lock, kStopCheck, [this] { return !m_busy; });
  }
}

void CFtpWorker::BeginStop() {
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    dropped.swap(m_queue);
    m_refusing = true;
  }
  // Unlike StopTransfers it never waits for m_busy; the swapped-out jobs are destroyed on return,
  // after the lock.
  m_quiet = true;
}

bool CFtpWorker::Abort(std::string* runningName) {
  std::lock_guard lock(m_mutex);
  // Read under m_mutex, the lock Run holds while it sets m_busy and m_runningName, so both come
  // from the same job.
  if (!m_busy) return false;
  m_abort = true;
  if (runningName != nullptr) *runningName = m_runningName;
  return true;
}

void CFtpWorker::Shutdown() {
  std::lock_guard control(m_controlMutex);
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    // Run's wait predicate sees m_shutdown under this lock; m_ending, set below, makes
    // AbortRequested true for a running transfer.
    m_shutdown = true;
    dropped.swap(m_queue);
  }
  dropped.clear();
  m_quiet = true;
  m_ending = true;
  m_wake.notify_all();
  // Skipped on the worker thread, since a thread cannot join itself.
  if (m_thread.joinable() && !OnWorkerThread()) m_thread.join();
}

void CFtpWorker::Run() {
  // Stored before any job runs, so OnWorkerThread answers correctly inside the first report.
  m_threadId = std::this_thread::get_id();
  while (true) {
    std::unique_ptr<CFtpJob> job;
    {
      std::unique_lock lock(m_mutex);
      // Wakes on a notify or after kIdleWait; shutdown is checked first, so it wins over a
      // non-empty queue.
      m_wake.wait_for(lock, kIdleWait, [this] { return m_shutdown || !m_queue.empty(); });
      if (m_shutdown) return;
      if (m_queue.empty()) continue;
      job = std::move(m_queue.front());
      m_queue.pop_front();
      // Under the queue's lock, so that a stop never sees an empty queue and an idle worker
      // while a job is between the two.
      m_busy = true;
      m_abort = false;
      m_runningName = job->remoteName;
    }
    if (job->direction == kFtpUpload) {
      RunUpload(*job, *this);
    } else {
      RunDownload(*job, *this);
    }
    // The job is destroyed before m_busy is cleared, so a StopTransfers waiter that sees the
    // worker idle also knows the job is gone.
    job.reset();
    {
      std::lock_guard lock(m_mutex);
      m_busy = false;
      m_abort = false;
      m_runningName.clear();
    }
    m_idle.notify_all();
  }
}

void CFtpWorker::Report(const CFtpJob& job) {
  IFtpStatusSink* sink = nullptr;
  {
    std::lock_guard lock(m_sinkMutex);
    // m_delivering is set before the lock is released, so SetSink sees the delivery as in flight.
    if (m_quiet || m_sink == nullptr) return;
    sink = m_sink;
    m_delivering = sink;
  }
  // The sink runs with no lock held, so it may call SetSink, Abort or StopTransfers, which do not
  // wait on this thread.
  sink->OnFtpStatus(job.state, job);
  {
    std::lock_guard lock(m_sinkMutex);
    m_delivering = nullptr;
  }
  m_delivered.notify_all();
}
