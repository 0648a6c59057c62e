#pragma once

#include <memory>

#include "ftp/FtpJob.h"

// Receives each job's state changes, synchronously, on the worker thread. The main controller
// forwards them to its own thread and waits; the job may be read only during the call.
class IFtpStatusSink {
 public:
  virtual ~IFtpStatusSink() = default;
  virtual void OnFtpStatus(int state, const CFtpJob& job) = 0;
};

// The process-wide queue of transfer jobs and its one worker thread (a CFtpWorker, FtpWorker.h).
// The worker lives until ShutdownFtpThread or, at the latest, the end of the process, whose
// static destruction shuts it down (dropping the queue, silencing and aborting the running job).

// Appends a job; the queue owns it from now on.
void QueueFtpJob(std::unique_ptr<CFtpJob> job);
// Starts the worker once; later calls do nothing. Reports go to sink (may be null).
void StartFtpThread(IFtpStatusSink* sink);
// Drops every queued job; then, while a job runs, silences reports for good (wait) or aborts
// the transfer (!wait), checking every 200 ms until it has ended. It blocks the calling thread
// meanwhile: a sink that hands reports to that thread and waits for it must not wait forever,
// since a report may already be under way when the silence starts.
void StopFtpTransfers(bool wait);

// For a caller that must not wait (the exit sequence on the main thread): drops every queued
// job and silences the reports; the running job, if any, goes on. Never waits.
void BeginStopFtpTransfers();
// A job is being performed.
bool IsFtpBusy();
// Asks the running job to stop (an aborted upload leaves no partial file behind). Never waits.
void AbortFtpTransfer();

// Replaces the sink given to StartFtpThread (null: no reports), for an owner that goes away
// before the process does. A report being delivered finishes on the previous sink. A sink (not
// null) lifts the silence of an earlier StopFtpTransfers(true): its owner wants the reports.
void SetFtpStatusSink(IFtpStatusSink* sink);
// Drops the queue, silences the reports, aborts the running job and ends the worker thread;
// returns once it has ended. Later jobs are dropped. For the end of the program, after
// StopFtpTransfers(true); never from a report.
void ShutdownFtpThread();

// The log line of a status report, as the main window writes it: states 1, 3 and 6 only.
void LogFtpStatus(int state, const CFtpJob& job);
