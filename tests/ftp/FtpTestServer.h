#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

// A real FTP server for one test: pyftpdlib under Debian's interpreter, on a free 127.0.0.1
// port, serving a fresh root folder to one user with a password. Killed when the object goes
// (and by the kernel should the test process die first).
class CFtpTestServer {
 public:
  static constexpr const char* kUser = "timer";
  // Blanks, a colon and an "@": the password must reach the server untouched.
  static constexpr const char* kPassword = "p@ss: w0rd";

  // throttle: bytes per second at which uploads are read (0: as fast as they come).
  explicit CFtpTestServer(int throttle = 0);
  ~CFtpTestServer();
  CFtpTestServer(const CFtpTestServer&) = delete;
  CFtpTestServer& operator=(const CFtpTestServer&) = delete;

  // False when the server did not come up; the reason went to the test's failures.
  bool Started() const { return m_port > 0; }
  int Port() const { return m_port; }
  std::string Site() const { return "127.0.0.1:" + std::to_string(m_port); }
  const std::string& Root() const { return m_root; }
  std::string RootFile(const std::string& name) const { return m_root + "/" + name; }

  // Kills the server at once, dropping every connection.
  void Kill();
  // Stops the server without closing anything: connections stay open and new ones are taken
  // by the kernel, but nothing is answered any more.
  void Freeze();

  // The commands the server received, in order ("USER timer", "EPSV", "STOR a.txt", ...).
  std::vector<std::string> Commands() const;
  // How many control connections the server accepted.
  int SessionCount() const;

 private:
  CTempDir m_dir;
  std::string m_root;
  std::string m_log;
  pid_t m_pid = -1;
  int m_port = 0;
};

// True when the file exists.
bool FileExists(const std::string& path);
