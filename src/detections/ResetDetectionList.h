#pragma once

#include "base/OperatorPrompts.h"
#include "detections/RecordingEvents.h"

// The clear-list command: after the operator's confirmation, forgets every recorded detection
// and starts a new journal file. Asks nothing and resets nothing when no valid detection is
// recorded. True when the list was reset.
bool ResetDetectionList(IOperatorPrompts& prompts, IRecordingEvents& events);
