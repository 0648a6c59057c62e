#include "ftp/FtpServer.h"

#include "platform/FileWrite.h"

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <istream>

#include "base/Folders.h"
#include "platform/TextUtil.h"

namespace {

constexpr std::size_t kFieldCount = 5;

// The five fields of a line cut at tabs and semicolons; false unless there are exactly five.
bool SplitServerLine(std::string_view line, CFtpServer& server) {
  std::array<std::string, kFieldCount> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find_first_of("\t;", start);
    if (count == kFieldCount) return false;
    fields[count++] = std::string(line.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count != kFieldCount) return false;
  server.label = std::move(fields[0]);
  server.site = std::move(fields[1]);
  server.user = std::move(fields[2]);
  server.password = std::move(fields[3]);
  server.directory = std::move(fields[4]);
  return true;
}

// Reads up to the next line feed, dropping one carriage return before it. False at the end of
// the file, or when the line is longer than a line may be (the rest is not read: such a line
// ends the reading).
bool ReadServerLine(std::istream& in, std::string& line) {
  line.clear();
  char c;
  bool any = false;
  while (in.get(c)) {
    any = true;
    if (c == '\n') break;
    // One byte over the limit is kept for a carriage return that may end the line.
    if (line.size() > kFtpServerLineMax) return false;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any && line.size() <= kFtpServerLineMax;
}

}  // namespace

int LoadFtpServers(CFtpServerList& list, const std::string& path, std::string& error) {
  list.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "File does not exist";
    return -1;
  }
  std::string line;
  // A line longer than the limit would be cut by the read and give a server with a cut
  // field: it ends the reading like any other malformed line.
  while (ReadServerLine(in, line)) {
    CFtpServer server;
    if (!SplitServerLine(line, server)) break;
    list.push_back(std::move(server));
  }
  return 0;
}

int SaveFtpServers(const CFtpServerList& list, const std::string& path, std::string& error) {
  std::string bytes;
  for (const CFtpServer& server : list) {
    bytes += server.label + '\t' + server.site + '\t' + server.user + '\t' + server.password +
             '\t' + server.directory + "\r\n";
  }
  if (path.empty() || !ReplaceFileAtomically(path, bytes, true)) {
    error = "Cannot create file";
    return -1;
  }
  return 0;
}

const CFtpServer* FindFtpServer(const CFtpServerList& list, std::string_view label) {
  const std::string_view wanted = TrimBlanks(label);
  for (const CFtpServer& server : list) {
    if (server.label == wanted) return &server;
  }
  return nullptr;
}

std::string GetFtpServersPath() {
  return FtpServersFilePath();
}
