#include "ftp/FtpQueue.h"

#include "base/Language.h"
#include "base/Log.h"
#include "ftp/FtpSession.h"
#include "ftp/FtpWorker.h"

namespace {

// Made on first use; destroyed, and so shut down, with the other statics at process exit.
// libcurl is set up first, so that its clean-up at exit (and that of the TLS library under
// it) comes after the worker thread has ended.
struct CProcessWorker {
  CProcessWorker() { InitFtpLibrary(); }
  CFtpWorker worker;
};

CFtpWorker& ProcessWorker() {
  static CProcessWorker owner;
  return owner.worker;
}

}  // namespace

void QueueFtpJob(std::unique_ptr<CFtpJob> job) {
  ProcessWorker().Queue(std::move(job));
}

void StartFtpThread(IFtpStatusSink* sink) {
  ProcessWorker().Start(sink);
}

void StopFtpTransfers(bool wait) {
  ProcessWorker().StopTransfers(wait);
}

void BeginStopFtpTransfers() {
  ProcessWorker().BeginStop();
}

bool IsFtpBusy() {
  return ProcessWorker().IsBusy();
}

bool AbortFtpTransfer(std::string* runningName) {
  return ProcessWorker().Abort(runningName);
}

void LogFtpAbortedAtExit(const std::string& remoteName, int seconds) {
  LogFormat("Ftp", 0,
            Tr("## FTP transfer [%s] still running after %d s: aborted",
               "## Transfert FTP [%s] toujours en cours après %d s : interrompu"),
            remoteName.c_str(), seconds);
}

void SetFtpStatusSink(IFtpStatusSink* sink) {
  ProcessWorker().SetSink(sink);
}

void ShutdownFtpThread() {
  ProcessWorker().Shutdown();
}

void LogFtpStatus(int state, const CFtpJob& job) {
  switch (state) {
    case kFtpStarted:
      LogFormat("Ftp", 0, "++ Démarrage transfert FTP [%s]", job.remoteName.c_str());
      break;
    case kFtpDone:
      LogFormat("Ftp", 0, "++ Transfert FTP terminé [%s]", job.remoteName.c_str());
      break;
    case kFtpFailed:
      LogFormat("Ftp", 0, "++ Erreur transfert FTP [%s] : %s", job.remoteName.c_str(),
                job.message.c_str());
      break;
    default:
      break;  // sending and aborted are not logged
  }
}
