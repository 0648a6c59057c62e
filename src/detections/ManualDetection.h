#pragma once

#include "detections/ZidResult.h"

class CDetectionsPaneModel;
class CInsertTimeDialogModel;
class IOperatorPrompts;
class IRecordingEvents;

// A passing recorded by hand (the insert command), in two steps around its dialog.

// Before the dialog: with chip ids recorded ("GTSenseSendNumbers" off) a bib can only be turned
// into a chip through the chip table; without one the operator is told so and false returned.
bool ManualInsertionAllowed(IOperatorPrompts& prompts);

// After the dialog's OK: the passing is recorded like a box detection (journal, forwarding,
// counter, sound, detections pane with its "Man." text) at the time of day of the dialog's
// moment plus its day correction, and logged as a manual insertion.
CZidResultPtr RecordManualDetection(const CInsertTimeDialogModel& dialog, IRecordingEvents* events,
                                    CDetectionsPaneModel* pane);
