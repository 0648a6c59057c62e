#pragma once

#include <string>
#include <string_view>

#include "core/Chrono.h"
#include "detections/ZidResult.h"

// The time text of a record: the time of day by Format (hours not wrapped) when absoluteClock
// is 0; otherwise the moment's seconds since 1970, a point and its hundredths without leading
// zeros ("1781082303.7" for 7 hundredths).
std::string MakeTimeText(const CChrono& moment, const CChrono& timeOfDay, int absoluteClock);

// One line of the journal and export files, CR LF included so that the files read the same on
// every course point: row, detector, bib, 1, time text, then 2 for an absolute time, else 1.
std::string JournalLine(int row, const CZidResult& result);

// The journal line without its row and line end, as sent to the race-management program:
// "1<TAB>detector<TAB>bib<TAB>1<TAB>time text".
std::string ForwardingText(const CZidResult& result);

// A text as it may stand in a journal or forwarding field: every control byte (tab, carriage
// return, line feed, ...) becomes a blank, so a timing point sent by a box can never split a
// line or start a second command to the race-management program.
std::string JournalField(std::string_view text);
