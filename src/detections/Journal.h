#pragma once

#include <ctime>
#include <string>

#include "detections/ZidResult.h"

// The journal file: every live detection appended as one line, written through at once so
// that a crash loses at most the line being written. The handle is published and withdrawn
// only under the recorded-list lock, so a box thread never writes to a closed handle.

// Opens path for appending (created when missing) and logs it, unless that very path is the
// open journal. A path that cannot be opened is logged too; detections are then recorded
// without journal. The path is remembered either way.
void OpenJournal(const std::string& path);
// As OpenJournal, also when path is the open journal, and with no moment between the two
// files where a detection would be recorded without journal line.
void ReopenJournal(const std::string& path);
void CloseJournal();

// "<log folder>/Lumetra-YYYYMMDD-HHMMSS.dat" of the local time now (or of the time given).
std::string MakeJournalPath();
std::string MakeJournalPath(std::time_t now);

std::string JournalPath();  // the path last asked for
bool IsJournalOpen();

// Only while RecordedListMutex() is held: appends the journal line of row when a journal is
// open. The first failure of an opened journal returns its path, to be given to
// LogJournalWriteError once the lock is released; otherwise the empty text.
std::string WriteJournalLineLocked(int row, const CZidResult& result);
void LogJournalWriteError(const std::string& path);
