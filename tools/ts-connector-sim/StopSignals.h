#pragma once

#include <poll.h>

#include <cstdint>

// SIGINT, SIGTERM and SIGALRM (the --max-seconds alarm) ask the simulator to stop. They stay
// blocked except inside WaitForEvents, so a stop request can never slip in between a check
// and a blocking wait.

// Installs the handlers and blocks the three signals; SIGPIPE is ignored.
bool InstallStopSignals();

bool StopRequested();

enum class EWaitResult { kReady, kTimeout, kStopped, kError };

// Waits until one of the descriptors is ready, the monotonic deadline passes (deadlineNs < 0:
// no deadline) or a stop is requested.
EWaitResult WaitForEvents(pollfd* fds, nfds_t count, std::int64_t deadlineNs);
