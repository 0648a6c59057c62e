/*
 * Works out the program's folders from the executable's path, the environment and the user-dirs
 * file, and builds the settings, log, FTP-list and export paths on them. The program folder, the
 * marker test and the shared data folder are cached in one mutex-guarded struct; the marker test
 * and the shared folder are dropped by ForgetCachedFolders or SetProgramFolder, while the program
 * folder changes only through SetProgramFolder. Folder creation and recursive deletion use POSIX
 * calls directly.
 */
#include "base/Folders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

namespace {

// At 7 or above FilesFolder picks the shared data folder; 8 always does.
constexpr int kVersionCode = 8;

struct FolderCache {
  std::mutex mutex;
  std::optional<std::string> programFolder;
  std::optional<bool> usesShared;
  std::optional<std::string> sharedFolder;
};

FolderCache& Cache() {
  static FolderCache cache;
  return cache;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string EnvText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvText("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home;
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  // readlink writes no terminating zero, so one byte is left spare and the length it returns sets
  // the size; on failure the result is ".".
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For /opt/lumetra/lumetra this gives /opt/lumetra; for /lumetra the slash at 0 gives / rather
  // than the empty text.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Base of the shared data folder before "/Veltrix/Tarvex" is appended.
std::string DataHome() {
  std::string dataHome = EnvText("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as is an empty one.
  if (!dataHome.empty() && dataHome.front() == '/') return dataHome;
  return HomeFolder() + "/.local/share";
}

std::string ComputeSharedDataFolder() {
  if (!UsesSharedDataFolder()) return ProgramFolder();
  std::string folder = EnvText("LUMETRA_DATA_DIR");
  if (folder.empty()) folder = DataHome() + "/Veltrix/Tarvex";
  // When the folder cannot be made the empty text is returned and cached, so SettingsFilePath then
  // yields /Lumetra.ini.
  return MakeDirectoryTree(folder) ? folder : std::string();
}

// The folder where settings, logs and the FTP list live for this version code.
std::string FilesFolder() {
  return WindowsVersionCode() < 7 ? ProgramFolder() : SharedDataFolder();
}

// XDG_DOCUMENTS_DIR of the user-dirs file, as xdg-user-dir reads it.
std::string UserDirsDocuments() {
  std::string configHome = EnvText("XDG_CONFIG_HOME");
  if (configHome.empty() || configHome.front() != '/') configHome = HomeFolder() + "/.config";
  std::ifstream in(configHome + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::size_t close = line.find('"', prefix.size());
    if (close == std::string::npos) return {};
    std::string value = line.substr(prefix.size(), close - prefix.size());
    // A leading $HOME is replaced by the home folder: "$HOME/Docs" becomes /home/x/Docs for a home
    // of /home/x.
    if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
    return value.empty() || value.front() != '/' ? std::string() : value;
  }
  return {};
}

}  // namespace

int WindowsVersionCode() {
  return kVersionCode;
}

std::string ProgramFolder() {
  FolderCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (!cache.programFolder) cache.programFolder = ExecutableFolder();
  return *cache.programFolder;
}

void SetProgramFolder(const std::string& folder) {
  // Called before this function locks: ForgetCachedFolders takes the same std::mutex, which is not
  // recursive.
  ForgetCachedFolders();
  FolderCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (folder.empty()) {
    cache.programFolder.reset();
  } else {
    cache.programFolder = folder;
  }
}

bool UsesSharedDataFolder() {
  // Built before the lock is taken, since ProgramFolder locks the same mutex.
  const std::string marker = ProgramFolder() + "/_useXPdirs";
  FolderCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (!cache.usesShared) cache.usesShared = !Exists(marker);
  return *cache.usesShared;
}

std::string SharedDataFolder() {
  FolderCache& cache = Cache();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.sharedFolder) return *cache.sharedFolder;
  }
  // Computed unlocked because it calls ProgramFolder and UsesSharedDataFolder, which lock; when
  // two callers race, the value stored first is kept and both return it.
  std::string folder = ComputeSharedDataFolder();
  std::lock_guard lock(cache.mutex);
  if (!cache.sharedFolder) cache.sharedFolder = std::move(folder);
  return *cache.sharedFolder;
}

void ForgetCachedFolders() {
  FolderCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.usesShared.reset();
  cache.sharedFolder.reset();
}

std::string SettingsFilePath() {
  return FilesFolder() + "/Lumetra.ini";
}

std::string LogFolder() {
  const std::string folder = FilesFolder() + "/logfiles";
  MakeDirectoryTree(folder);
  return folder;
}

std::string LogFilePath() {
  return LogFolder() + "/Lumetra.log";
}

std::string FtpServersFilePath() {
  return FilesFolder() + "/FtpServers.dat";
}

std::string DocumentsFolder() {
  std::string folder = UserDirsDocuments();
  if (!folder.empty()) return folder;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/Documents";
}

std::string DefaultExportFile() {
  return DocumentsFolder() + "/Lumetra.zid";
}

bool MakeDirectoryTree(const std::string& path) {
  std::string target = path;
  // One trailing slash is dropped, but "/" stays whole.
  if (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target.empty()) return false;
  if (::mkdir(target.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return IsDirectory(target);
  for (std::size_t i = 1; i < target.size(); ++i) {
    if (target[i] != '/') continue;
    // Each parent prefix is made in turn; an existing one gives EEXIST and is passed over, while
    // ENOENT means a level above could not be made.
    if (::mkdir(target.substr(0, i).c_str(), 0777) != 0 && errno == ENOENT) return false;
  }
  if (::mkdir(target.c_str(), 0777) == 0) return true;
  return errno == EEXIST && IsDirectory(target);
}

void DeleteFolderContents(const std::string& folder, bool removeFolder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string child = folder + "/" + name;
      struct stat st {};
      if (::lstat(child.c_str(), &st) != 0) continue;
      // A link to a folder is removed as a link: what it points at is not ours to empty.
      if (S_ISDIR(st.st_mode)) {
        // Dot-named sub-folders are kept, so the final rmdir then fails for a folder holding one.
        if (name.front() != '.') DeleteFolderContents(child, true);
      } else {
        ::unlink(child.c_str());
      }
    }
    ::closedir(dir);
  }
  if (removeFolder) ::rmdir(folder.c_str());
}
