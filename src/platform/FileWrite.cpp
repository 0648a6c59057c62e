#include "platform/FileWrite.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/FileStamp.h"

namespace {

// Opens a new file beside the target under a name no other file has, with its mode given at
// creation (the kernel applies the umask to it).
int CreateTemporary(const std::string& path, mode_t mode, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + "/." + name + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;  // a leftover of a crashed run: next name
  }
  return -1;
}

}  // namespace

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly,
                           CFileStamp* written) {
  std::string temp;
  const int fd = CreateTemporary(path, ownerOnly ? 0600 : 0666, temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  struct stat mine {};
  ok = ok && ::fstat(fd, &mine) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename may change the file's change time, so the stamp is taken from the path, and
  // only when the path still names the file just written, unchanged since.
  struct stat now {};
  if (written && ::stat(path.c_str(), &now) == 0) {
    const CFileStamp before = StampOf(mine);
    const CFileStamp after = StampOf(now);
    if (after.device == before.device && after.inode == before.inode && after.size == before.size &&
        after.modifiedNs == before.modifiedNs) {
      *written = after;
    }
  }
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: look first. Only this program names its files so, so the
  // gap between the look and the rename is ours alone.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

CLineAppendResult AppendWholeLines(int fd, std::string_view lines) {
  CLineAppendResult result;
  std::size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(fd, lines.data() + done, lines.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result.error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done == lines.size()) {
    result.kept = done;
    return result;
  }
  const void* lastEnd = done > 0 ? ::memrchr(lines.data(), '\n', done) : nullptr;
  result.kept =
      lastEnd ? static_cast<std::size_t>(static_cast<const char*>(lastEnd) - lines.data()) + 1 : 0;
  const std::size_t torn = done - result.kept;
  if (torn == 0) return result;
  // Nobody else appends, so the file ends with the torn part.
  struct stat status {};
  if (::fstat(fd, &status) != 0) return result;  // never for an open regular file
  const off_t target = status.st_size - static_cast<off_t>(torn);
  if (target >= 0 && !CutFileTo(fd, target)) result.tornEnd = target;
  return result;
}

bool CutFileTo(int fd, off_t size) {
  while (::ftruncate(fd, size) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}
