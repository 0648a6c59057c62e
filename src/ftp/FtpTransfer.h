#pragma once

#include "ftp/FtpJob.h"

// What a running job sees of the worker that runs it.
class IFtpJobHost {
 public:
  virtual ~IFtpJobHost() = default;
  // The job's state changed (job.state); called on the running thread.
  virtual void Report(const CFtpJob& job) = 0;
  // True when the running job must stop.
  virtual bool AbortRequested() const = 0;
};

// Outcomes of RunUpload and RunDownload.
inline constexpr int kFtpResultDone = 0;
inline constexpr int kFtpResultMessage = 1;  // ended with a message (failure or abort)
inline constexpr int kFtpResultNoSource = -1;
inline constexpr int kFtpResultNoConnection = -2;
inline constexpr int kFtpResultDirectoryError = -3;

// Size of the blocks read from the local file and sent.
inline constexpr std::size_t kFtpBlockSize = 10240;
// Time left to an aborted upload to remove its partial ".lock" file: a server that stopped
// answering must not hold the worker (and an exit waiting for it) much longer.
inline constexpr long kFtpCleanupTimeoutMs = 3000;
// Longest message kept from a failed session: uploads, downloads.
inline constexpr std::size_t kFtpUploadMessageMax = 254;
inline constexpr std::size_t kFtpDownloadMessageMax = 1024;

// Sends the local file under the remote name + ".lock", then renames it to the remote name,
// so a program on the server never sees a partial file under the final name. An aborted or
// failed upload leaves no file under the final name and removes its partial ".lock" file when
// the server still answers. The state goes 1 -> 2 -> 3 (done), 4 (aborted, "Aborted") or 6
// (failed, with the message); the last report is the last thing the job does.
int RunUpload(CFtpJob& job, IFtpJobHost& host);

// Fetches the remote name into the local path, deleting the local file first. A failed or
// aborted download leaves no local file. The state goes 1 -> 3, 4 or 6.
int RunDownload(CFtpJob& job, IFtpJobHost& host);
