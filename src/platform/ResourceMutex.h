#pragma once

#include <chrono>
#include <mutex>
#include <string_view>

// The process-wide named locks of the panes ("Detections", "Summary", "LogWin"). A locker
// waits at most 2000 ms; when the wait succeeded but took more than 2 ms, it then sleeps
// 20 ms before going on, which lets a busy window thread catch up.
class CResourceMutex {
 public:
  static constexpr std::chrono::milliseconds kWait{2000};

  // The lock of that name, created on first use and kept until the process ends.
  static CResourceMutex& Named(std::string_view name);

  // True when the lock was taken; false when the wait timed out.
  bool Lock(std::chrono::milliseconds wait = kWait);
  void Unlock() { m_mutex.unlock(); }

 private:
  std::timed_mutex m_mutex;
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
