#pragma once

#include <atomic>
#include <shared_mutex>

// The panes the window draws from their models.
enum class EPane { kDetections, kSummary, kLog };

// Carries a pane's change to the main thread. Implemented by the main controller, which posts
// an event to its own thread; it must never block and may be called from any thread.
class IPaneChangePoster {
 public:
  virtual ~IPaneChangePoster() = default;
  virtual void PostPaneChange(EPane pane) = 0;
};

// One pane model's change notification, coalesced: any number of changes between two draws
// post one notice. A model calls Changed() after it released its own lock; the main thread's
// handler calls Taken() before it reads what is new, so a change that lands meanwhile posts
// again and is never missed.
class CPaneChangeNotice {
 public:
  explicit CPaneChangeNotice(EPane pane) : m_pane(pane) {}
  CPaneChangeNotice(const CPaneChangeNotice&) = delete;
  CPaneChangeNotice& operator=(const CPaneChangeNotice&) = delete;

  // Null: no notices. Returns once no post to the previous poster is in flight, so the
  // previous poster may go away right after.
  void SetPoster(IPaneChangePoster* poster);
  // Any thread.
  void Changed();
  // Main thread, in the handler of the posted notice.
  void Taken();

 private:
  const EPane m_pane;
  std::atomic<bool> m_pending{false};
  std::shared_mutex m_posterMutex;
  IPaneChangePoster* m_poster = nullptr;
};
