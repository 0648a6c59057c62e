#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>

#include "detections/ZidResult.h"

// The journal file: every live detection appended as one line, written through at once so
// that a crash loses at most the line being written.
//
// A line is on disk whole or not at all. Lines that cannot be written (full disk, a folder
// that cannot be written, a file size limit) wait in memory, bounded, and reach the file in
// recording order as soon as writing works again; each such episode is logged when it starts,
// raises one alert, and is logged again when writing resumes, with the number of lines caught
// up. With the setting "JournalSync" on, each line is also made durable (fdatasync) before
// AddResult returns.
//
// Locks: the queue of waiting lines has a leaf lock of its own, taken by AddResult inside the
// recorded-list lock so that queue order is list order; the file is written under a second
// lock, never while the list lock is held. Nothing is logged under either lock.

// Opens path for appending (created when missing) and logs it, unless that very path is the
// open journal. A path that cannot be opened is logged and alerted; detections then wait in
// memory and the open is retried every 5 seconds (JournalMaintenance). Opening the path that
// is waiting to open retries at once and keeps its waiting lines. The path is remembered.
void OpenJournal(const std::string& path);
// As OpenJournal, also when path is the open journal, and with no moment between the two
// files where a detection would be recorded without journal line. Lines still waiting for
// the previous file go to that file, never to the new one (see CloseJournal).
void ReopenJournal(const std::string& path);
// Closes the journal. Lines still waiting get one last try; those that still cannot be
// written are given up, and their number is logged.
void CloseJournal();

// Main thread, once a second: retries the open of a journal that could not be opened
// (every 5 seconds), writes waiting lines when no new detection brings them out, and logs
// waiting lines dropped by the memory bound. Never waits for a box thread that is writing
// (it is draining then), and writes at most about 2 MiB per call.
void JournalMaintenance();

// "<log folder>/Lumetra-YYYYMMDD-HHMMSS.dat" of the local time now (or of the time given).
std::string MakeJournalPath();
std::string MakeJournalPath(std::time_t now);

std::string JournalPath();  // the path last asked for
bool IsJournalOpen();
// Lines recorded for the journal and not yet in it.
std::size_t JournalWaitingLines();

// Only while RecordedListMutex() is held: queues the journal line of row when a journal is
// wanted (open, or waiting to be opened again). True when queued; the caller then calls
// WriteWaitingJournalLines once the list lock is released.
bool QueueJournalLineLocked(int row, const CZidResult& result);
// Without the list lock: writes waiting lines (the caller's among them unless a long backlog
// is being caught up), syncs them when "JournalSync" is on, and logs what changed.
void WriteWaitingJournalLines();

// The bound of the memory queue: at least 1,000,000 lines; lower values are for tests.
inline constexpr std::size_t kJournalWaitingLinesMax = 1'000'000;
void SetJournalWaitingLimit(std::size_t lines);

// The clock of the retry delays; tests pass their own, null restores the steady clock.
using JournalClock = std::chrono::steady_clock::time_point (*)();
void SetJournalClock(JournalClock clock);
