#include "ftp/FtpWorker.h"

#include <utility>

CFtpWorker::~CFtpWorker() {
  Shutdown();
}

void CFtpWorker::Queue(std::unique_ptr<CFtpJob> job) {
  if (!job) return;
  {
    std::lock_guard lock(m_mutex);
    if (m_shutdown) return;  // the job is deleted on return
    m_queue.push_back(std::move(job));
  }
  m_wake.notify_one();
}

bool CFtpWorker::Start(IFtpStatusSink* sink) {
  std::lock_guard control(m_controlMutex);
  if (m_started) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_shutdown) return false;
  }
  m_started = true;
  m_sink = sink;
  m_thread = std::thread([this] { Run(); });
  return true;
}

std::size_t CFtpWorker::QueuedCount() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

void CFtpWorker::StopTransfers(bool wait) {
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    dropped.swap(m_queue);
  }
  dropped.clear();
  const bool fromReport = OnWorkerThread();
  std::unique_lock lock(m_mutex);
  while (m_busy) {
    if (wait) {
      m_quiet = true;
    } else {
      m_abort = true;
    }
    if (fromReport) return;
    m_idle.wait_for(lock, kStopCheck, [this] { return !m_busy; });
  }
}

void CFtpWorker::BeginStop() {
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    dropped.swap(m_queue);
  }
  m_quiet = true;
}

void CFtpWorker::Shutdown() {
  std::lock_guard control(m_controlMutex);
  std::deque<std::unique_ptr<CFtpJob>> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_shutdown = true;
    dropped.swap(m_queue);
  }
  dropped.clear();
  m_quiet = true;
  m_ending = true;
  m_wake.notify_all();
  if (m_thread.joinable() && !OnWorkerThread()) m_thread.join();
}

void CFtpWorker::Run() {
  m_threadId = std::this_thread::get_id();
  while (true) {
    std::unique_ptr<CFtpJob> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait_for(lock, kIdleWait, [this] { return m_shutdown || !m_queue.empty(); });
      if (m_shutdown) return;
      if (m_queue.empty()) continue;
      job = std::move(m_queue.front());
      m_queue.pop_front();
      // Under the queue's lock, so that a stop never sees an empty queue and an idle worker
      // while a job is between the two.
      m_busy = true;
      m_abort = false;
    }
    if (job->direction == kFtpUpload) {
      RunUpload(*job, *this);
    } else {
      RunDownload(*job, *this);
    }
    job.reset();
    {
      std::lock_guard lock(m_mutex);
      m_busy = false;
      m_abort = false;
    }
    m_idle.notify_all();
  }
}

void CFtpWorker::Report(const CFtpJob& job) {
  if (m_quiet) return;
  if (IFtpStatusSink* sink = m_sink) sink->OnFtpStatus(job.state, job);
}
