/*
 * Turns a data folder into a stable hex key, picks a lock folder for this user, and holds an
 * exclusive non-blocking flock on the key's file for as long as the descriptor stays open.
 * LockPath chooses the folder and file name. Acquire opens and locks the file and keeps the
 * descriptor in m_fd, which Held and Release read. Failures leave their reason in m_error.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
std::string SystemError(const char* what, const std::string& path) {
  char buffer[256];
  return std::string(what) + " " + path + ": " + strerror_r(errno, buffer, sizeof buffer);
}

}  // namespace

// FNV-1a: stable from one build to the next, unlike std::hash.
std::string DataFolderKey(const std::string& dataFolder) {
  std::string canonical = dataFolder;
  // When realpath fails, for example because the folder does not exist yet, the spelling as given
  // is hashed instead.
  if (char* resolved = ::realpath(dataFolder.c_str(), nullptr)) {
    canonical = resolved;
    std::free(resolved);
  }
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : canonical) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // 16 hex digits plus the terminating zero; %016llx pads with zeros, so every key has exactly 16
  // characters.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

namespace {

// A folder of this user's alone under the temporary folder; another user may have made one
// of that name first, and then it is not used.
std::string PrivateTempFolder(std::string* error) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  // On failure temp_directory_path sets ec and returns an empty path; /tmp is used then.
  if (base.empty()) base = "/tmp";
  const std::string folder = base + "/lumetra-" + std::to_string(::geteuid());
  // EEXIST is no error here: the lstat check below decides whether an existing entry may be used.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = SystemError("cannot create", folder);
    return {};
  }
  struct stat st {};
  // lstat rather than stat, so a symbolic link at that name is seen as a link and refused by the
  // S_ISDIR test.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (error) *error = SystemError("cannot look at", folder);
    return {};
  }
  // 077 masks the group and other permission bits; any of them set, or another owner, refuses the
  // folder.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    if (error) *error = folder + " is not a private folder of this user";
    return {};
  }
  return folder;
}

}  // namespace

std::string CSingleInstance::LockPath(const std::string& dataFolder, std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime folder is taken; an unset, empty or relative value falls back to the
  // private temporary folder.
  std::string folder = runtime && runtime[0] == '/' ? runtime : std::string();
  if (folder.empty()) folder = PrivateTempFolder(error);
  if (folder.empty()) return {};
  return folder + "/Lumetra-" + DataFolderKey(dataFolder) + ".mtx";
}

bool CSingleInstance::Acquire(const std::string& dataFolder) {
  // A second call while holding the lock keeps the old descriptor, even when it names another data
  // folder.
  if (m_fd >= 0) return true;
  m_error.clear();
  const std::string path = LockPath(dataFolder, &m_error);
  if (path.empty()) return false;
  // O_NOFOLLOW makes the open fail on a symbolic link at the lock path; only the file's lock
  // matters, never its content.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_error = SystemError("cannot open", path);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock; m_error stays empty then, so the caller
    // can tell it from a real failure.
    if (errno != EWOULDBLOCK) m_error = SystemError("cannot lock", path);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void CSingleInstance::Release() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  // -1 marks no lock, which Held and the first test of Acquire rely on.
  m_fd = -1;
}
