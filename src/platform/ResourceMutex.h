#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

// The process-wide named locks of the panes ("Detections", "Summary", "LogWin"). A locker
// waits at most 2000 ms. A locker never sleeps while it holds the lock: the window no longer
// draws under it, so there is no window thread to let catch up, and a sleep there would only
// hold up every other thread that logs or adds a line.
//
// Built from a plain mutex and a condition variable rather than std::timed_mutex, whose timed
// wait ThreadSanitizer cannot see with this toolchain.
class CResourceMutex {
 public:
  static constexpr std::chrono::milliseconds kWait{2000};

  // The lock of that name, created on first use and kept until the process ends.
  static CResourceMutex& Named(std::string_view name);

  // True when the lock was taken; false when the wait timed out.
  bool Lock(std::chrono::milliseconds wait = kWait);
  void Unlock();

 private:
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_held = false;
};

// Scoped locker: work that it guards goes on after a timed-out wait too, so it must not
// rely on the lock for memory safety.
class CResourceLock {
 public:
  explicit CResourceLock(CResourceMutex& mutex) : m_mutex(mutex), m_acquired(mutex.Lock()) {}
  ~CResourceLock() {
    if (m_acquired) m_mutex.Unlock();
  }
  CResourceLock(const CResourceLock&) = delete;
  CResourceLock& operator=(const CResourceLock&) = delete;

  bool Acquired() const { return m_acquired; }

 private:
  CResourceMutex& m_mutex;
  bool m_acquired;
};
