#pragma once

#include <poll.h>

#include <cstdint>

// SIGINT, SIGTERM and SIGALRM (the --max-seconds alarm) ask the simulator to stop; with
// --close-on-signal, SIGUSR1 asks it to close the current connection (without it, SIGUSR1 is
// ignored). They stay blocked except inside WaitForEvents, so a request can never slip in
// between a check and a blocking wait.

bool InstallPeerSignals(bool closeOnSignal);

bool StopRequested();

// True once per SIGUSR1 received since the last call.
bool TakeCloseRequest();

enum class EWaitResult { kReady, kTimeout, kStopped, kCloseRequested, kError };

// Waits until one of the descriptors is ready, the monotonic deadline passes (deadlineNs < 0:
// no deadline), a stop is requested or a close is requested (the request is then taken).
EWaitResult WaitForEvents(pollfd* fds, nfds_t count, std::int64_t deadlineNs);
