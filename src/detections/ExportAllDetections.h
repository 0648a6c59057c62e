#pragma once

#include <string>

#include "detections/RecordingEvents.h"

// The export command: writes every valid recorded detection as a journal line, numbered 1,
// 2, ... without gaps, to path (replacing its content), then logs the export and plays the
// alert sound. Does nothing when no valid detection is recorded. False when the file could
// not be written in full (the log line and the sound follow all the same).
bool ExportAllDetections(const std::string& path, IRecordingEvents& events);
