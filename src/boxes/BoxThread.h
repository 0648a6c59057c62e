#pragma once

#include <string>

#include "boxes/BoxThreadHost.h"

class CIpicoBox;

// How a box thread starts.
enum class EBoxThreadStart {
  // Tries to connect for "GBoxReconnectSeconds" (unless the link is connected already), then
  // reads until stopped or the link ends.
  kConnectWindow,
  // The connect command's one attempt, reported by host.PostConnectAttempt; once connected the
  // thread waits for LetBoxThreadRead, so the main thread opens the journal before a detection
  // can arrive.
  kOneAttempt,
};

// Starts the box's acquisition thread. It hands each line read to a new line sink of the host
// and reports by the host's Post... calls; the host must outlive the thread. False, and nothing
// started, when a thread of this box still runs, or (with a log line) when the system cannot
// start one. Main thread.
bool StartBoxThread(CIpicoBox& box, IBoxThreadHost& host,
                    EBoxThreadStart start = EBoxThreadStart::kConnectWindow);

// Asks the box's thread to end and returns at once: a connected link is closed (which wakes its
// read), a connect attempt gives up. The thread posts PostBoxThreadEnded when it has ended.
// Main thread.
void RequestBoxThreadStop(CIpicoBox& box);

// Lets a thread that connected in its one attempt go on to read. Main thread.
void LetBoxThreadRead(CIpicoBox& box);

// Joins a thread that has ended (after its PostBoxThreadEnded): returns at once. Nothing to do
// when no thread ended. Main thread.
void ReapBoxThread(CIpicoBox& box);

// One connect attempt with its log line. On failure, the alert: with failureText, its text is
// handed back for the caller to raise (a message box needs the main thread); without, it is
// raised here without a message box. False, with nothing written, when the link has no port.
bool ConnectBox(CIpicoBox& box, std::string* failureText);
