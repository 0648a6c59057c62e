#pragma once

#include <string>

// One running program per user: an exclusive lock on the file "Lumetra.mtx" in
// $XDG_RUNTIME_DIR (else the temporary folder). The lock goes with the process, so a crashed
// instance never blocks the next start.
class CSingleInstance {
 public:
  CSingleInstance() = default;
  ~CSingleInstance() { Release(); }
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // True when this process now holds the lock; false when another process holds it or the
  // lock file cannot be opened.
  bool Acquire();
  void Release();
  bool Held() const { return m_fd >= 0; }

  static std::string LockPath();

 private:
  int m_fd = -1;
};
