#pragma once

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// Counts the files renamed into a folder under one name (a replace through a temporary file
// ends with such a rename), as the kernel reports them: no timing involved.
class CRenameWatch {
 public:
  explicit CRenameWatch(const std::string& folder)
      : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd >= 0) ::inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO);
  }
  ~CRenameWatch() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CRenameWatch(const CRenameWatch&) = delete;
  CRenameWatch& operator=(const CRenameWatch&) = delete;

  bool Ok() const { return m_fd >= 0; }

  // Renames onto name seen since the last call. The events of finished calls are all queued.
  int RenamesOnto(const std::string& name) {
    int count = 0;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) return count;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) ++count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int m_fd;
};

// Sets a file's modification time to seconds ago (a file that has been still for a while).
inline bool AgeFile(const std::string& path, int secondsAgo) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= secondsAgo;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}
