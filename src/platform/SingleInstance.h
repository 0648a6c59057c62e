#pragma once

#include <string>

// One running program per data folder: an exclusive lock on a file "Lumetra-<key>.mtx", where
// the key is a hash of the folder's canonical path, so two course points with two data folders
// run side by side while a second start on the same folder finds the lock taken. The lock file
// lives in $XDG_RUNTIME_DIR, else in a folder of this user's own under the temporary folder
// ("lumetra-<uid>", used only when it belongs to this user and nobody else may enter it). The
// lock goes with the process, so a crashed instance never blocks the next start.
// The key of a data folder; the same folder reached by another spelling (a link, "..", a
// trailing slash) gives the same key.
std::string DataFolderKey(const std::string& dataFolder);

class CSingleInstance {
 public:
  CSingleInstance() = default;
  ~CSingleInstance() { Release(); }
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // True when this process now holds the lock of the data folder; false when another process
  // holds it (Error() then empty) or the lock cannot be made (Error() says why).
  bool Acquire(const std::string& dataFolder);
  void Release();
  bool Held() const { return m_fd >= 0; }
  const std::string& Error() const { return m_error; }

  // The lock file of a data folder; empty (with the reason in error) when no lock folder can
  // be had.
  static std::string LockPath(const std::string& dataFolder, std::string* error = nullptr);

 private:
  int m_fd = -1;
  std::string m_error;
};
