#pragma once

#include <memory>
#include <string>

#include "ftp/FtpJob.h"

// Receives each job's state changes, synchronously, on the worker thread; the job may be read
// only during the call. A sink must never wait for the thread that sets the sink (that one
// waits for a report in flight): the main controller posts a copy to its own thread.
class IFtpStatusSink {
 public:
  virtual ~IFtpStatusSink() = default;
  virtual void OnFtpStatus(int state, const CFtpJob& job) = 0;
};

// The process-wide queue of transfer jobs and its one worker thread (a CFtpWorker, FtpWorker.h).
// The worker lives until ShutdownFtpThread or, at the latest, the end of the process, whose
// static destruction shuts it down (dropping the queue, silencing and aborting the running job).

// Appends a job; the queue owns it from now on. A new upload of the same file to the same
// place on the same server replaces the one still waiting, in its place (CFtpWorker::Queue).
void QueueFtpJob(std::unique_ptr<CFtpJob> job);
// Starts the worker once; later calls do nothing. Reports go to sink (may be null).
void StartFtpThread(IFtpStatusSink* sink);
// Drops every queued job; then, while a job runs, silences reports for good (wait) or aborts
// the transfer (!wait), checking every 200 ms until it has ended. It blocks the calling thread
// meanwhile, so the main thread uses the three calls below instead.
void StopFtpTransfers(bool wait);

// The exit sequence's steps, none of which waits. BeginStopFtpTransfers drops the queue (and
// any job queued later, until a sink is set again) and silences the reports; the running job
// goes on. IsFtpBusy tells whether a job still runs. AbortFtpTransfer asks the running job to
// stop (within about a second; an aborted upload removes its partial ".lock" file) and gives
// its remote name; false when none runs.
void BeginStopFtpTransfers();
bool IsFtpBusy();
bool AbortFtpTransfer(std::string* runningName = nullptr);
// The log line of an upload that the exit stopped after waiting the given seconds.
void LogFtpAbortedAtExit(const std::string& remoteName, int seconds);

// Replaces the sink given to StartFtpThread (null: no reports), for an owner that goes away
// before the process does. Returns once no report is being delivered to the previous sink, so
// its owner may be destroyed right after (from a report it does not wait). A sink (not null)
// lifts the silence of an earlier stop and takes jobs again: its owner wants the service.
void SetFtpStatusSink(IFtpStatusSink* sink);
// Drops the queue, silences the reports, aborts the running job and ends the worker thread;
// returns once it has ended. Later jobs are dropped. For the end of the program, after
// StopFtpTransfers(true); never from a report.
void ShutdownFtpThread();

// The log line of a status report, as the main window writes it: states 1, 3 and 6 only.
void LogFtpStatus(int state, const CFtpJob& job);
