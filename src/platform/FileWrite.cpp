#include "platform/FileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + "/." + name + "-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  if (!ownerOnly) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  ok = ok && WriteAll(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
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
