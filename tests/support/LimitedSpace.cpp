/*
 * Gives a test a folder of bounded capacity in one of two ways: a tmpfs mounted over a temporary
 * folder, or RLIMIT_FSIZE on the whole process with SIGXFSZ ignored, so a write past the limit
 * fails with EFBIG instead of ending the process. The constructor saves the old limit and signal
 * action, and the destructor restores them only when construction reached m_ready. SetCapacity
 * remounts the tmpfs or resets the limit; SetReadOnly remounts the tmpfs keeping its size.
 */
#include "support/LimitedSpace.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

std::string SizeOption(std::size_t bytes) {
  return "size=" + std::to_string(bytes);
}

}  // namespace

CLimitedSpace::CLimitedSpace(ESpaceKind kind, std::size_t capacity)
    : m_kind(kind), m_capacity(capacity) {
  if (kind == ESpaceKind::kTmpfs) {
    const std::string options = SizeOption(capacity) + ",mode=0755";
    // Mounts over the temporary folder's path; on failure m_problem holds the reason and m_ready
    // stays false.
    if (::mount("tmpfs", Path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      m_problem = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    m_mounted = true;
  } else {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // The old limit and action are saved first, so the destructor can put both back.
    if (::getrlimit(RLIMIT_FSIZE, &m_oldLimit) != 0 ||
        ::sigaction(SIGXFSZ, &ignore, &m_oldAction) != 0) {
      m_problem = std::string("cannot limit file sizes: ") + std::strerror(errno);
      return;
    }
    if (!SetCapacity(capacity)) {
      ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
      return;
    }
  }
  m_ready = true;
}

CLimitedSpace::~CLimitedSpace() {
  // A tmpfs that cannot be unmounted, being busy, is detached lazily instead.
  if (m_mounted && ::umount(Path().c_str()) != 0) ::umount2(Path().c_str(), MNT_DETACH);
  if (m_kind == ESpaceKind::kFileSizeLimit && m_ready) {
    ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
  }
}

const char* CLimitedSpace::Name() const {
  return m_kind == ESpaceKind::kTmpfs ? "tmpfs" : "file size limit";
}

bool CLimitedSpace::SetCapacity(std::size_t bytes) {
  if (m_kind == ESpaceKind::kTmpfs) {
    const std::string options = SizeOption(bytes);
    if (::mount("tmpfs", Path().c_str(), "tmpfs", MS_REMOUNT, options.c_str()) != 0) {
      return false;
    }
  } else {
    rlimit limit = m_oldLimit;
    limit.rlim_cur = bytes;
    // The hard limit is raised when below the capacity; setrlimit then needs the right to raise it
    // and fails otherwise.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes) limit.rlim_max = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      m_problem = std::string("cannot limit file sizes: ") + std::strerror(errno);
      return false;
    }
  }
  m_capacity = bytes;
  return true;
}

bool CLimitedSpace::SetReadOnly(bool readOnly) {
  if (!m_mounted) return false;
  // The size is given again on each remount so the capacity stays as last set.
  const std::string options = SizeOption(m_capacity);
  const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
  return ::mount("tmpfs", Path().c_str(), "tmpfs", flags, options.c_str()) == 0;
}
