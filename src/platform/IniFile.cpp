#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/FileStamp.h"
#include "platform/FileWrite.h"
#include "platform/IniText.h"

namespace {

// A copy read within this time after the file's last modification is provisional: a second
// change within the file system's time-stamp step could leave the same stamp, so once this time
// has passed the file is read once more and that copy is kept for good.
constexpr std::int64_t kSettleNs = 2'000'000'000;
constexpr std::size_t kCachedFiles = 8;

struct Snapshot {
  EIniState state = EIniState::kMissing;
  int error = 0;
  std::shared_ptr<const CIniText> text;  // set for kSettings and kNotSettings
};

struct CacheEntry {
  std::string path;
  CFileStamp stamp;
  std::shared_ptr<const CIniText> text;
  bool settled = false;
  std::uint64_t lastUse = 0;
};

struct Cache {
  std::mutex mutex;  // guards the entries only; never held during disk work
  std::vector<CacheEntry> entries;
  std::uint64_t useClock = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Read-modify-write cycles of any ini file never interleave.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<std::uint64_t> g_diskReads{0};

Snapshot Of(std::shared_ptr<const CIniText> text) {
  const EIniState state = text->ReadsAsSettings() ? EIniState::kSettings : EIniState::kNotSettings;
  return Snapshot{state, 0, std::move(text)};
}

Snapshot Failure(EIniState state, int error = 0) {
  return Snapshot{state, error, nullptr};
}

std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return NanosecondsOf(now);
}

bool Settled(const CFileStamp& stamp) {
  return NowNs() - stamp.modifiedNs >= kSettleNs;
}

std::shared_ptr<const CIniText> Cached(const std::string& path, const CFileStamp& stamp) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  for (CacheEntry& entry : cache.entries) {
    if (entry.path != path) continue;
    if (!(entry.stamp == stamp) || (!entry.settled && Settled(stamp))) return nullptr;
    entry.lastUse = ++cache.useClock;
    return entry.text;
  }
  return nullptr;
}

void Remember(const std::string& path, const CFileStamp& stamp,
              std::shared_ptr<const CIniText> text, bool settled) {
  Cache& cache = TheCache();
  std::shared_ptr<const CIniText> dropped;  // released after the lock
  std::lock_guard lock(cache.mutex);
  CacheEntry* slot = nullptr;
  for (CacheEntry& entry : cache.entries) {
    if (entry.path == path) slot = &entry;
  }
  if (!slot && cache.entries.size() < kCachedFiles) slot = &cache.entries.emplace_back();
  if (!slot) {
    slot = &cache.entries.front();
    for (CacheEntry& entry : cache.entries) {
      if (entry.lastUse < slot->lastUse) slot = &entry;
    }
  }
  dropped = std::move(slot->text);
  *slot = CacheEntry{path, stamp, std::move(text), settled, ++cache.useClock};
}

// Why a file cannot be read, judged from its stat alone; nothing when it is to be read.
std::optional<Snapshot> RefusedByStat(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) {
    return Failure(EIniState::kUnreadable, S_ISDIR(st.st_mode) ? EISDIR : 0);
  }
  if (static_cast<std::uint64_t>(st.st_size) > CIniFile::kMaxFileSize) {
    return Failure(EIniState::kTooLarge);
  }
  return std::nullopt;
}

// Reads the file from disk. Opened without blocking, so a pipe in its place cannot hang us.
Snapshot Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return error == ENOENT || error == ENOTDIR ? Failure(EIniState::kMissing)
                                               : Failure(EIniState::kUnreadable, error);
  }
  struct stat before {};
  if (::fstat(fd, &before) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure(EIniState::kUnreadable, error);
  }
  if (const auto refused = RefusedByStat(before)) {
    ::close(fd);
    return *refused;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(before.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Failure(EIniState::kUnreadable, error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > CIniFile::kMaxFileSize) {
      ::close(fd);
      return Failure(EIniState::kTooLarge);
    }
  }
  struct stat after {};
  const bool still = ::fstat(fd, &after) == 0 && StampOf(after) == StampOf(before);
  ::close(fd);
  g_diskReads.fetch_add(1, std::memory_order_relaxed);
  auto text = std::make_shared<const CIniText>(std::move(bytes));
  if (still) Remember(path, StampOf(before), text, Settled(StampOf(before)));
  return Of(std::move(text));
}

// The file as it is on disk now: the kept copy while the stamp matches, else a fresh read.
Snapshot Current(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return error == ENOENT || error == ENOTDIR ? Failure(EIniState::kMissing)
                                               : Failure(EIniState::kUnreadable, error);
  }
  if (const auto refused = RefusedByStat(st)) return *refused;
  if (auto text = Cached(path, StampOf(st))) return Of(std::move(text));
  return Load(path);
}

}  // namespace

unsigned ParseProfileInt(std::string_view value) {
  unsigned result = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    result = result * 10u + static_cast<unsigned>(c - '0');
  }
  return result;
}

std::optional<std::string> CIniFile::Read(const std::string& path, std::string_view section,
                                          std::string_view key) {
  const Snapshot snapshot = Current(path);
  if (!snapshot.text) return std::nullopt;
  const auto value = snapshot.text->Value(section, key);
  if (!value) return std::nullopt;
  return std::string(value->substr(0, kMaxValueLength));
}

bool CIniFile::Write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
  return Apply(path, {CIniEdit{std::string(section), std::string(key), std::string(value)}});
}

bool CIniFile::Apply(const std::string& path, const std::vector<CIniEdit>& edits) {
  std::lock_guard lock(WriteMutex());
  const Snapshot snapshot = Current(path);
  std::shared_ptr<const CIniText> base;
  switch (snapshot.state) {
    case EIniState::kMissing:
      base = std::make_shared<const CIniText>(std::string());
      break;
    case EIniState::kSettings:
      base = snapshot.text;
      break;
    case EIniState::kNotSettings:
    case EIniState::kUnreadable:
    case EIniState::kTooLarge:
      return false;  // never replace a file we cannot read as settings with a stub
  }
  std::string bytes = ApplyIniEdits(*base, edits);
  if (snapshot.state == EIniState::kSettings && bytes == base->Bytes()) return true;
  CFileStamp written;
  if (!ReplaceFileAtomically(path, bytes, true, &written)) return false;
  // The bytes just written are what the path holds under that stamp: no need to read them back.
  if (!(written == CFileStamp{})) {
    Remember(path, written, std::make_shared<const CIniText>(std::move(bytes)), true);
  }
  return true;
}

EIniState CIniFile::State(const std::string& path, std::string* error) {
  const Snapshot snapshot = Current(path);
  if (error) {
    error->clear();
    if (snapshot.state == EIniState::kUnreadable) {
      char buffer[256];
      *error =
          snapshot.error ? strerror_r(snapshot.error, buffer, sizeof buffer) : "not a regular file";
    }
  }
  return snapshot.state;
}

std::uint64_t CIniFile::DiskReads() {
  return g_diskReads.load(std::memory_order_relaxed);
}
