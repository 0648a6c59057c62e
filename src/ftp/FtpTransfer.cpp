/*
 * Runs one upload or download job to its end on the calling thread, reports each state change to
 * the host, and returns a kFtpResult code. Both paths go through Start, local checks, a
 * CFtpSession opened by OpenSession (connect, then change to the job's folder when one is given),
 * one transfer step, and Finish. Finish sets the state and the message, reports, and passes the
 * result through. The host's AbortRequested is polled during every network step except the
 * upload's clean-up. A failed download removes its local file.
 */
#include "ftp/FtpTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include "base/FormatText.h"
#include "base/Language.h"
#include "ftp/FtpSession.h"
#include "platform/FilePtr.h"
#include "platform/TextUtil.h"

namespace {

// Truncated to 32 bits, so the value wraps every 2^32 ms, which is about 49.7 days.
uint32_t MillisecondNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Start(CFtpJob& job, IFtpJobHost& host) {
  job.startTick = MillisecondNow();
  job.state = kFtpStarted;
  job.message.clear();
  host.Report(job);
}

int Finish(CFtpJob& job, IFtpJobHost& host, int state, std::string message, int result) {
  job.state = state;
  job.message = std::move(message);
  host.Report(job);
  return result;
}

std::string CutMessage(std::string text, std::size_t maxBytes) {
  CutUtf8(text, maxBytes);
  return text;
}

// A name goes into FTP commands as written: a line break would end the command early.
bool IsUsableRemoteName(const std::string& name) {
  // The explicit length of 3 keeps the NUL in the set. A plain literal would stop at it and search
  // only for "\r\n".
  return !name.empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string InvalidNameMessage(const std::string& name) {
  return FormatText(Tr("Invalid remote file name [%s]", "Nom de fichier distant invalide [%s]"),
                    name.c_str());
}

// Connection and folder steps shared by uploads and downloads; kFtpResultDone when the session
// stands in the job's folder, else the job has been finished with its failure.
int OpenSession(CFtpJob& job, IFtpJobHost& host, CFtpSession& session) {
  // Also polled while connecting, so an abort does not wait for a slow server.
  session.SetAbortCheck([&host] { return host.AbortRequested(); });
  if (!session.Connect()) {
    if (session.Aborted()) return Finish(job, host, kFtpAborted, "Aborted", kFtpResultMessage);
    return Finish(job, host, kFtpFailed,
                  FormatText(Tr("Can't connect to site %s", "Erreur de connexion au site %s"),
                             job.site.c_str()),
                  kFtpResultNoConnection);
  }
  // A folder made only of blanks trims to empty, so the session stays in the login folder.
  const std::string folder(TrimBlanks(job.remoteDirectory));
  if (!folder.empty() && !session.ChangeDirectory(folder)) {
    if (session.Aborted()) return Finish(job, host, kFtpAborted, "Aborted", kFtpResultMessage);
    // For example, a 550 reply gives "SetCurrentDirectory Error: 550 (0x226)".
    const long code = session.LastErrorCode();
    return Finish(job, host, kFtpFailed,
                  FormatText("SetCurrentDirectory Error: %ld (0x%lX)", code,
                             static_cast<unsigned long>(code)),
                  kFtpResultDirectoryError);
  }
  return kFtpResultDone;
}

}  // namespace

int RunUpload(CFtpJob& job, IFtpJobHost& host) {
  Start(job, host);

  CFilePtr file(std::fopen(job.localPath.c_str(), "rb"));
  struct stat info {};
  // The file is checked before any connection. S_ISREG refuses a directory or device even when
  // fopen succeeded on it.
  if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Finish(job, host, kFtpFailed,
                  FormatText(Tr("Can't open sourceFile %s", "Erreur d'ouverture du fichier %s"),
                             job.localPath.c_str()),
                  kFtpResultNoSource);
  }
  if (!IsUsableRemoteName(job.remoteName)) {
    return Finish(job, host, kFtpFailed, InvalidNameMessage(job.remoteName), kFtpResultMessage);
  }

  CFtpSession session(job.site, job.user, job.password, job.putPassive != 0);
  if (const int opened = OpenSession(job, host, session); opened != kFtpResultDone) return opened;

  // The earlier file and its lock twin go first (either may be missing); the rename runs only
  // once every byte went through.
  const std::string lockName = job.remoteName + ".lock";
  job.bytesSent = 0;
  job.state = kFtpSending;
  bool readFailed = false;
  // For remote name "data.csv", the session deletes "data.csv" and "data.csv.lock", ignoring
  // failures, then STORs "data.csv.lock", then sends RNFR "data.csv.lock" and RNTO "data.csv".
  const bool stored = session.Store(
      lockName, {"*DELE " + job.remoteName, "*DELE " + lockName},
      {"RNFR " + lockName, "RNTO " + job.remoteName},
      [&](char* buffer, std::size_t capacity) -> std::size_t {
        // Capped at kFtpBlockSize (10240), so bytesSent grows by at most 10 KiB per call even when
        // libcurl offers a larger buffer.
        const std::size_t wanted = capacity < kFtpBlockSize ? capacity : kFtpBlockSize;
        const std::size_t n = std::fread(buffer, 1, wanted, file.get());
        // When n is 0 and the stream has no error, the file has ended, and 0 ends the upload.
        if (n == 0 && std::ferror(file.get())) {
          readFailed = true;
          return CFtpSession::kReadFailed;
        }
        job.bytesSent += static_cast<int64_t>(n);
        return n;
      });
  if (stored) return Finish(job, host, kFtpDone, "", kFtpResultDone);

  // readFailed is tested first because a kReadFailed return also makes Aborted() true.
  if (readFailed || session.Aborted()) {
    // The partial file must not stay behind, not even under its lock name.
    session.SetAbortCheck(nullptr);
    session.SetStepTimeout(kFtpCleanupTimeoutMs);
    session.SendCommands({"*DELE " + lockName});
    if (readFailed) {
      return Finish(job, host, kFtpFailed,
                    FormatText(Tr("Can't read sourceFile %s", "Erreur de lecture du fichier %s"),
                               job.localPath.c_str()),
                    kFtpResultMessage);
    }
    return Finish(job, host, kFtpAborted, "Aborted", kFtpResultMessage);
  }
  if (session.LastCode() == CURLE_QUOTE_ERROR) {
    // Only the rename may fail among the commands: the whole file waits under its lock name.
    return Finish(
        job, host, kFtpFailed,
        FormatText(Tr("Can't rename %s to %s (%ld)", "Erreur de renommage de %s en %s (%ld)"),
                   lockName.c_str(), job.remoteName.c_str(), session.LastReplyCode()),
        kFtpResultMessage);
  }
  return Finish(job, host, kFtpFailed, CutMessage(session.LastErrorText(), kFtpUploadMessageMax),
                kFtpResultMessage);
}

int RunDownload(CFtpJob& job, IFtpJobHost& host) {
  Start(job, host);
  if (!IsUsableRemoteName(job.remoteName)) {
    return Finish(job, host, kFtpFailed, InvalidNameMessage(job.remoteName), kFtpResultMessage);
  }

  CFtpSession session(job.site, job.user, job.password, job.getPassive != 0);
  if (const int opened = OpenSession(job, host, session); opened != kFtpResultDone) return opened;

  const char* const getFailed = "M$ FtpGetFile failed";
  // ENOENT means there was nothing to remove. Because open uses O_EXCL, it then fails if anything
  // is at the path.
  if (::unlink(job.localPath.c_str()) != 0 && errno != ENOENT) {
    return Finish(job, host, kFtpFailed, getFailed, kFtpResultMessage);
  }
  const int fd = ::open(job.localPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  CFilePtr out(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
  if (!out) {
    // If fdopen failed, the descriptor is closed and the empty file just created is removed.
    if (fd >= 0) {
      ::close(fd);
      ::unlink(job.localPath.c_str());
    }
    return Finish(job, host, kFtpFailed, getFailed, kFtpResultMessage);
  }

  bool writeFailed = false;
  bool fetched = session.Retrieve(job.remoteName, [&](const char* bytes, std::size_t length) {
    if (std::fwrite(bytes, 1, length, out.get()) == length) return true;
    writeFailed = true;
    return false;
  });
  // release hands the stream to fclose so that CFilePtr does not close it again. fclose flushes
  // buffered bytes, so a failed flush turns a fetch that libcurl reported as complete into a write
  // failure.
  if (std::fclose(out.release()) != 0 && fetched) {
    fetched = false;
    writeFailed = true;
  }
  if (fetched) return Finish(job, host, kFtpDone, "", kFtpResultDone);

  // Half a file would pass for the whole one.
  ::unlink(job.localPath.c_str());
  // Tested before the libcurl code, since a refused write would also show up there as
  // CURLE_WRITE_ERROR.
  if (writeFailed) return Finish(job, host, kFtpFailed, getFailed, kFtpResultMessage);
  switch (session.LastCode()) {
    case CURLE_ABORTED_BY_CALLBACK:
      return Finish(job, host, kFtpAborted, "Aborted", kFtpResultMessage);
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return Finish(job, host, kFtpFailed,
                    Tr("Unknown extended error. Possible cause: remote file does not exist.",
                       "Erreur non documentée Microsoft. Cause possible : fichier distant "
                       "inexistant."),
                    kFtpResultMessage);
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_WRITE_ERROR:
      return Finish(job, host, kFtpFailed, getFailed, kFtpResultMessage);
    // Any other code keeps libcurl's text, cut to kFtpDownloadMessageMax bytes.
    default:
      return Finish(job, host, kFtpFailed,
                    CutMessage(session.LastErrorText(), kFtpDownloadMessageMax), kFtpResultMessage);
  }
}
