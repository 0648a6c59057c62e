#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What a long task tells its progress window, and the window's stop request. The worker writes,
// the main thread polls: counts and the stop flag are atomics, the text is under a lock.
class CTaskProgress {
 public:
  void SetText(std::string text);
  std::string Text() const;
  // The progress window's title, when the work names it itself ("" keeps the first one).
  void SetTitle(std::string title);
  std::string Title() const;
  // done of total; a total of 0 means the amount of work is not known.
  void SetCount(long long done, long long total) {
    m_total.store(total);
    m_done.store(done);
  }
  long long Done() const { return m_done.load(); }
  long long Total() const { return m_total.load(); }
  void RequestStop() { m_stop.store(true); }
  bool StopRequested() const { return m_stop.load(); }

 private:
  mutable std::mutex m_mutex;
  std::string m_text;
  std::string m_title;
  std::atomic<long long> m_done{0};
  std::atomic<long long> m_total{0};
  std::atomic<bool> m_stop{false};
};

// One long piece of work (an import, an export) on a thread of its own, so the main thread
// keeps drawing and answering. When the work has returned, `finished` runs on the context's
// thread (the main thread), from its event loop; it is dropped when the context is gone.
//
// Threads: construct, query and destroy on the main thread. The work must not touch widgets,
// prompts or sounds: it reports through its CTaskProgress, and anything for the operator is
// handed to `finished`.
class CTaskEndReceiver;

class CBackgroundTask {
 public:
  using Work = std::function<void(CTaskProgress& progress)>;
  CBackgroundTask(QObject* context, Work work, std::function<void()> finished);
  // Asks the work to stop and waits for it: only for a task whose work checks the stop flag
  // often (every task of this program does, or is short).
  ~CBackgroundTask();
  CBackgroundTask(const CBackgroundTask&) = delete;
  CBackgroundTask& operator=(const CBackgroundTask&) = delete;

  CTaskProgress& Progress() { return m_progress; }
  // The work has returned (its `finished` may still be on its way).
  bool WorkDone() const { return m_workDone.load(); }

 private:
  CTaskProgress m_progress;
  std::atomic<bool> m_workDone{false};
  CTaskEndReceiver* m_receiver = nullptr;  // main thread; outlives the thread
  std::thread m_thread;
};
