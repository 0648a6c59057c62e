#include "platform/IniFile.h"

#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/TextUtil.h"

namespace {

// Read-modify-write cycles of any settings file never interleave.
std::mutex& IniMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> LoadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > CIniFile::kMaxFileSize) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > CIniFile::kMaxFileSize) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

// Lines without their ends; both CR LF and a bare LF end a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = TrimBlanks(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return KeyLine{key, TrimBlanks(line.substr(eq + 1))};
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

// Where a key lives in a file: the index of its section header and of its line.
struct Location {
  std::optional<std::size_t> section;
  std::optional<std::size_t> key;
  std::size_t lastContentLine = 0;  // last non-blank line of the section
};

Location Find(const std::vector<std::string_view>& lines, std::string_view section,
              std::string_view key) {
  Location where;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionOf(lines[i])) {
      if (inSection) break;  // only the first matching section counts
      if (EqualsNoCase(*name, section)) {
        inSection = true;
        where.section = i;
        where.lastContentLine = i;
      }
      continue;
    }
    if (!inSection) continue;
    if (!TrimBlanks(lines[i]).empty()) where.lastContentLine = i;
    if (const auto kv = KeyOf(lines[i]); kv && EqualsNoCase(kv->key, key)) {
      where.key = i;
      break;
    }
  }
  return where;
}

// A value may not carry a line break into the file: it would start another line.
std::string_view FirstLineOf(std::string_view value) {
  return value.substr(0, value.find_first_of("\r\n"));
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
  std::lock_guard lock(IniMutex());
  const auto bytes = LoadFile(path);
  if (!bytes) return std::nullopt;
  const auto lines = SplitLines(*bytes);
  const Location where = Find(lines, section, key);
  if (!where.key) return std::nullopt;
  const std::string_view value = Unquote(KeyOf(lines[*where.key])->value);
  return std::string(value.substr(0, kMaxValueLength));
}

bool CIniFile::Write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
  std::lock_guard lock(IniMutex());
  std::string bytes;
  if (const auto existing = LoadFile(path)) {
    bytes = *existing;
  } else if (::access(path.c_str(), F_OK) == 0) {
    return false;  // there but unreadable or too large: never replace it with a stub
  }
  const auto lines = SplitLines(bytes);
  const Location where = Find(lines, section, key);
  // An existing key keeps its spelling; only its value changes.
  const std::string_view keyName = where.key ? KeyOf(lines[*where.key])->key : key;
  const std::string keyLine = std::string(keyName) + "=" + std::string(FirstLineOf(value));

  std::string out;
  out.reserve(bytes.size() + keyLine.size() + section.size() + 8);
  auto put = [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (where.key && i == *where.key) {
      put(keyLine);
      continue;
    }
    put(lines[i]);
    if (!where.key && where.section && i == where.lastContentLine) put(keyLine);
  }
  if (!where.section) {
    put("[" + std::string(section) + "]");
    put(keyLine);
  }
  return ReplaceFileAtomically(path, out, true);
}
