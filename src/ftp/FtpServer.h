#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One named FTP server of "FtpServers.dat".
class CFtpServer {
 public:
  virtual ~CFtpServer() = default;

  std::string directory;  // remote folder after login; empty: the login folder
  std::string password;   // stored in plain, as the file holds it
  std::string site;       // host, or host:port
  std::string user;
  std::string label;  // the operator's name for the server, key of every lookup
};

// The longest line of "FtpServers.dat", without its line end (a 1024-byte read buffer, less the
// line feed and the terminator). A longer line ends the reading like any malformed one.
inline constexpr std::size_t kFtpServerLineMax = 1022;

// The servers in file order.
using CFtpServerList = std::vector<CFtpServer>;

// Reads the file: one server per line, five fields cut at tabs, line feeds and semicolons;
// the first line without exactly five fields ends the reading. 0, or -1 with
// "File does not exist" when the file cannot be opened (the list stays empty).
int LoadFtpServers(CFtpServerList& list, const std::string& path, std::string& error);
// Rewrites the whole file in list order, readable by its owner only. 0, or -1 with
// "Cannot create file".
int SaveFtpServers(const CFtpServerList& list, const std::string& path, std::string& error);
// The first server whose label equals the given label trimmed of blanks, or null.
const CFtpServer* FindFtpServer(const CFtpServerList& list, std::string_view label);
// Full path of "FtpServers.dat" in the program's data folder.
std::string GetFtpServersPath();
