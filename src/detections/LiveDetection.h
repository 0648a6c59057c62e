#pragma once

#include <functional>
#include <string>

#include "core/Chrono.h"
#include "detections/ZidResult.h"

class CDetectionsPaneModel;
class IRecordingEvents;

// What every live detection goes through, from a box or typed in by the operator: recorded
// (list, journal, forwarding), the counter asked to refresh, the detection sound when
// "GTSenseBeepDetections" is set, and its line in the detections pane when "BLogDetections"
// is set. paneText is asked for only when the line is shown. Events and pane may be null.
// Any thread.
CZidResultPtr RecordLiveDetection(const std::string& bib, const std::string& detectorId,
                                  const CChrono& moment, const CChrono& timeOfDay,
                                  IRecordingEvents* events, CDetectionsPaneModel* pane,
                                  const std::function<std::string()>& paneText);
