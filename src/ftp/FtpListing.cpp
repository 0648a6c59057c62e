/*
 * Turns the reply of a remote folder listing into file entries and filters them by name.
 * ListRemoteFiles connects, enters the folder and asks for MLSD, falling back to LIST only when
 * the server rejects that command. Each reply is cut into lines and parsed word by word, keeping
 * files only, with their byte size.
 */
#include "ftp/FtpListing.h"

#include <fnmatch.h>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Settings.h"
#include "ftp/FtpSession.h"
#include "platform/TextUtil.h"

namespace {

// Calls take(line) for each line of a reply, without its CR LF.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  // Empty lines, and lines that held only a CR, are skipped. A last line without a line feed is
  // still passed on.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) take(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool ParseSize(std::string_view text, int64_t& size) {
  // At most 18 digits keeps the value below 10^18, so the int64_t cannot overflow. Signs, blanks
  // and empty text are refused.
  if (text.empty() || text.size() > 18) return false;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  size = value;
  return true;
}

// The next run of non-blank characters, consumed from text.
std::string_view NextWord(std::string_view& text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ') ++end;
  const std::string_view word = text.substr(start, end - start);
  text.remove_prefix(end);
  return word;
}

// The name after the fields consumed so far: the blanks before it are dropped, the rest of the
// line is the name (names may hold blanks).
std::string_view RestAsName(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// "-rw-r--r--", possibly followed by a "+" or "@" (extended attributes).
bool IsUnixMode(std::string_view word) {
  // A trailing '.' is dropped as well before the ten mode characters are checked.
  if (word.size() == 11 && (word.back() == '+' || word.back() == '@' || word.back() == '.')) {
    word.remove_suffix(1);
  }
  return word.size() == 10 && word.find_first_not_of("-dlbcpsrwxtTsS") == std::string_view::npos;
}

}  // namespace

CFtpFileList ParseMlsdListing(std::string_view listing) {
  CFtpFileList files;
  ForEachLine(listing, [&files](std::string_view line) {
    // "fact=value;fact=value; name"
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    std::string_view facts = line.substr(0, blank);
    const std::string_view name = line.substr(blank + 1);
    bool isFile = true;
    int64_t size = 0;
    while (!facts.empty()) {
      const std::size_t semicolon = facts.find(';');
      const std::string_view fact = facts.substr(0, semicolon);
      const std::size_t equals = fact.find('=');
      if (equals != std::string_view::npos) {
        const std::string_view key = fact.substr(0, equals);
        const std::string_view value = fact.substr(equals + 1);
        // Any type other than "file", such as "dir" or "pdir", drops the entry. A line with no
        // type fact counts as a file, and a size that does not parse leaves 0.
        if (EqualsNoCase(key, "type")) isFile = EqualsNoCase(value, "file");
        if (EqualsNoCase(key, "size") && !ParseSize(value, size)) size = 0;
      }
      if (semicolon == std::string_view::npos) break;
      facts.remove_prefix(semicolon + 1);
    }
    if (!isFile || name.empty()) return;
    CFtpFileDesc file;
    file.name = std::string(name);
    file.size = size;
    files.push_back(std::move(file));
  });
  return files;
}

CFtpFileList ParseListListing(std::string_view listing) {
  CFtpFileList files;
  ForEachLine(listing, [&files](std::string_view line) {
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    CFtpFileDesc file;
    if (IsUnixMode(first)) {
      // Unix: mode, links, owner, group, size, month, day, time or year, name.
      if (first[0] != '-') return;  // folders, links and devices are no files
      // Skips links, owner and group, and after the size skips month, day and time. For example,
      // "-rw-r--r-- 1 owner group 1234 Jan 5 12:00 my file.txt" gives size 1234 and the name "my
      // file.txt".
      NextWord(rest);
      NextWord(rest);
      NextWord(rest);
      const std::string_view size = NextWord(rest);
      NextWord(rest);
      NextWord(rest);
      NextWord(rest);
      if (!ParseSize(size, file.size)) return;
      file.name = std::string(RestAsName(rest));
    } else if (first.size() == 8 && first[2] == '-' && first[5] == '-') {
      // DOS: date, time, "<DIR>" or size, name.
      NextWord(rest);
      // The word after the date is the time and the next is the size. "<DIR>" fails ParseSize, so
      // folders are left out.
      const std::string_view size = NextWord(rest);
      if (!ParseSize(size, file.size)) return;  // "<DIR>"
      file.name = std::string(RestAsName(rest));
    } else {
      return;  // "total 12" and the like
    }
    if (!file.name.empty()) files.push_back(std::move(file));
  });
  return files;
}

bool FtpNameMatches(const std::string& pattern, const std::string& name) {
  // Empty and "*.*" match every name, even one without a dot. Other patterns go to fnmatch without
  // flags, so matching is case-sensitive.
  if (pattern.empty() || pattern == "*.*") return true;
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

int ListRemoteFiles(const std::string& site, const std::string& user, const std::string& password,
                    const std::string& directory, const std::string& pattern, CFtpFileList& files,
                    std::string& error) {
  files.clear();
  error.clear();
  // Listing uses its own passive setting, separate from the put and get flags of CFtpJob.
  const bool passive = ReadFlagSetting("FtpSettings", "BGetFileListInPassiveMode", true);
  CFtpSession session(site, user, password, passive);
  if (!session.Connect()) {
    error =
        FormatText(Tr("Can't connect to site %s", "Erreur de connexion au site %s"), site.c_str());
    return -2;
  }
  // Only a folder that is non-empty after trimming is entered; blanks alone stay in the login
  // folder.
  const std::string folder(TrimBlanks(directory));
  if (!folder.empty() && !session.ChangeDirectory(folder)) {
    const long code = session.LastErrorCode();
    error = FormatText("SetCurrentDirectory Error: %ld (0x%lX)", code,
                       static_cast<unsigned long>(code));
    return -3;
  }
  std::string listing;
  CFtpFileList entries;
  // Replies 500 to 504 mean the server rejects MLSD, and only then is LIST tried. Any other MLSD
  // failure returns -4 with the session's error text.
  if (session.List("MLSD", listing)) {
    entries = ParseMlsdListing(listing);
  } else if (const long reply = session.LastReplyCode(); reply >= 500 && reply <= 504) {
    // A server without MLSD: the human-readable listing.
    if (!session.List("LIST", listing)) {
      error = session.LastErrorText();
      return kFtpResultListError;
    }
    entries = ParseListListing(listing);
  } else {
    error = session.LastErrorText();
    return kFtpResultListError;
  }
  // The pattern is applied after parsing, so files holds only matching names, in listing order.
  for (CFtpFileDesc& entry : entries) {
    if (FtpNameMatches(pattern, entry.name)) files.push_back(std::move(entry));
  }
  return 0;
}
