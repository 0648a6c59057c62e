/*
 * Handlers only set flags. The four signals stay blocked, and ppoll unblocks them through
 * g_waitMask only while it waits, so a signal either arrives before the flag checks or wakes the
 * wait. StopRequested and TakeCloseRequest also look at pending signals. InstallPeerSignals must
 * run before any wait.
 */
#include "PeerSignals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>

#include "MonotonicClock.h"

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;
volatile std::sig_atomic_t g_closeRequested = 0;
bool g_closeOnSignal = false;
sigset_t g_waitMask;

void OnStopSignal(int) {
  g_stopRequested = 1;
}

void OnCloseSignal(int) {
  g_closeRequested = 1;
}

// A signal that came while no wait ran stays pending (blocked): a client that keeps the
// socket readable may keep ppoll from ever delivering it.
bool IsPending(int signal) {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, signal) == 1;
}

}  // namespace

bool InstallPeerSignals(bool closeOnSignal) {
  g_closeOnSignal = closeOnSignal;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStopSignal;
  for (int signal : {SIGINT, SIGTERM, SIGALRM}) {
    if (sigaction(signal, &action, nullptr) != 0) return false;
  }
  action.sa_handler = closeOnSignal ? OnCloseSignal : SIG_IGN;
  if (sigaction(SIGUSR1, &action, nullptr) != 0) return false;
  std::signal(SIGPIPE, SIG_IGN);

  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGALRM, SIGUSR1}) sigaddset(&blocked, signal);
  // Saves the previous mask into g_waitMask, which then drops the four signals so ppoll lets them
  // in.
  if (sigprocmask(SIG_BLOCK, &blocked, &g_waitMask) != 0) return false;
  for (int signal : {SIGINT, SIGTERM, SIGALRM, SIGUSR1}) sigdelset(&g_waitMask, signal);
  return true;
}

bool StopRequested() {
  return g_stopRequested != 0 || IsPending(SIGINT) || IsPending(SIGTERM) || IsPending(SIGALRM);
}

bool TakeCloseRequest() {
  if (!g_closeOnSignal) return false;
  if (IsPending(SIGUSR1)) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGUSR1);
    // A zero timeout takes the pending SIGUSR1 without blocking, so it is counted once and no
    // longer stays pending.
    const timespec now{};
    if (sigtimedwait(&only, nullptr, &now) == SIGUSR1) g_closeRequested = 1;
  }
  if (g_closeRequested == 0) return false;
  // Cleared on taking, so each request closes one connection.
  g_closeRequested = 0;
  return true;
}

EWaitResult WaitForEvents(pollfd* fds, nfds_t count, std::int64_t deadlineNs) {
  for (;;) {
    if (StopRequested()) return EWaitResult::kStopped;
    if (TakeCloseRequest()) return EWaitResult::kCloseRequested;
    timespec timeout{};
    timespec* timeoutArg = nullptr;
    if (deadlineNs >= 0) {
      // Recomputed on each pass so retries after EINTR do not extend the deadline. For example,
      // 1,500,000,000 ns left gives 1 s and 500,000,000 ns.
      const std::int64_t left = deadlineNs - MonotonicNs();
      if (left <= 0) return EWaitResult::kTimeout;
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000);
      timeoutArg = &timeout;
    }
    const int ready = ppoll(fds, count, timeoutArg, &g_waitMask);
    if (ready > 0) return EWaitResult::kReady;
    if (ready == 0) return EWaitResult::kTimeout;
    // EINTR means a handler ran, so loop to check its flag.
    if (errno != EINTR) return EWaitResult::kError;
  }
}
