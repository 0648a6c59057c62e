/*
 * Turns SIGINT, SIGTERM and SIGALRM into a stop request without a race. The signals stay blocked,
 * and ppoll unblocks them only during its wait through g_waitMask. InstallStopSignals must run
 * first, since it fills that mask.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>

#include "Clock.h"

namespace {

// Only the handler writes this; sig_atomic_t keeps its reads and writes whole.
volatile std::sig_atomic_t g_stopRequested = 0;
// Holds the mask from before installation with the three stop signals removed.
sigset_t g_waitMask;

void OnStopSignal(int) {
  g_stopRequested = 1;
}

}  // namespace

bool InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGALRM}) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  // With SIGPIPE ignored, a write to a closed socket returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  sigset_t stopSet;
  sigemptyset(&stopSet);
  sigaddset(&stopSet, SIGINT);
  sigaddset(&stopSet, SIGTERM);
  sigaddset(&stopSet, SIGALRM);
  if (sigprocmask(SIG_BLOCK, &stopSet, &g_waitMask) != 0) return false;
  sigdelset(&g_waitMask, SIGINT);
  sigdelset(&g_waitMask, SIGTERM);
  sigdelset(&g_waitMask, SIGALRM);
  return true;
}

bool StopRequested() {
  if (g_stopRequested != 0) return true;
  // A signal that came while no wait ran is still pending (blocked): a client that reads as
  // fast as we send may keep us from ever waiting.
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGALRM) == 1;
}

EWaitResult WaitForEvents(pollfd* fds, nfds_t count, std::int64_t deadlineNs) {
  for (;;) {
    // Checked on every pass, so a stop that came while blocked ends the wait before ppoll starts.
    if (StopRequested()) return EWaitResult::kStopped;
    timespec timeout{};
    timespec* timeoutArg = nullptr;
    if (deadlineNs >= 0) {
      const std::int64_t left = deadlineNs - MonotonicNs();
      // A deadline already past returns kTimeout without polling.
      if (left <= 0) return EWaitResult::kTimeout;
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
      timeoutArg = &timeout;
    }
    const int ready = ppoll(fds, count, timeoutArg, &g_waitMask);
    if (ready > 0) return EWaitResult::kReady;
    if (ready == 0) return EWaitResult::kTimeout;
    // EINTR means a handler ran during ppoll; looping lets StopRequested see the flag and
    // recomputes the time left.
    if (errno != EINTR) return EWaitResult::kError;
  }
}
