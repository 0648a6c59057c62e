#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CFtpServer;

// The states a transfer job goes through; there is no state 5.
enum EFtpJobState : int {
  kFtpStarted = 1,
  kFtpSending = 2,
  kFtpDone = 3,
  kFtpAborted = 4,
  kFtpFailed = 6,
};

enum EFtpDirection : int { kFtpDownload = 0, kFtpUpload = 1 };

// One transfer. Filled completely on the main thread, then owned by the queue and the worker.
class CFtpJob {
 public:
  // Reads the default server and the passive flags of section "FtpSettings".
  explicit CFtpJob(int direction);
  virtual ~CFtpJob() = default;

  // Stores the path, its size (0 when it cannot be examined) and sets the binary flag.
  void SetLocalFile(const std::string& path);
  void SetRemoteName(const std::string& name);
  // Copies label, site, user, password and directory of a server.
  void SetServer(const CFtpServer& server);

  std::string localPath;
  std::string remoteName;
  int binary = 0;
  std::string serverLabel;
  std::string site;
  std::string user;
  std::string password;
  std::string remoteDirectory;
  int64_t fileSize = 0;
  int64_t bytesSent = 0;
  std::string message;
  int state = 0;
  int direction = kFtpUpload;
  uint32_t startTick = 0;
  int putPassive = 1;
  int getPassive = 1;
};
