#pragma once

#include <cstddef>
#include <string>

#include "boxes/TSensePendingQueue.h"
#include "core/Chrono.h"

// The TimingSense line protocol: a box line is either a JSON array of detections or the
// pseudo-line that the box thread makes to take the next detection already queued.

inline constexpr const char* kBufferedDetection = "<buffered-detection>";

// Longest part of a received line that the log shows.
inline constexpr std::size_t kBoxLineLogLimit = 400;

// Classifies one received line, trimmed in place (leading white space; trailing carriage
// returns, line feeds and spaces). Accepted: a JSON array (jsonText = the line) or the
// pseudo-line (jsonText empty), status 0. Otherwise the line is logged as an unknown command,
// status stays -1 and the result is false. out is always 0.
bool DecodeBoxLine(std::string& line, std::string& jsonText, int& status, int& out);

// Parses one JSON array of detections and appends them to the queue in array order. Elements
// that cannot give a detection, and unknown chips when those are to be ignored, are logged and
// skipped. False when the text is not a JSON array or decoding fails; the queue then holds
// nothing of the text.
bool _GetDetectionList(const std::string& jsonText, CTSensePendingQueue& queue);

// Hands out the next detection: from a JSON line (queueing the rest of its array) or, for the
// pseudo-line, from the queue. Both times are cleared first; false when there is none.
bool _GetDetection(const std::string& line, CTSensePendingQueue& queue, std::string& chip,
                   CChrono& absoluteTime, CChrono& dayTime, std::string& timingPoint, int& type);
