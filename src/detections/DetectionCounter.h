#pragma once

#include <string>

// The detection counter under the panes and the two commands that need recorded detections
// (export all, clear the list).
struct CDetectionCounterState {
  std::string text;
  bool exportEnabled = false;
  bool clearEnabled = false;
};

// The counter for validCount valid recorded detections, in the current language.
CDetectionCounterState DetectionCounterState(int validCount);
// The counter for the recorded list as it stands. The window refreshes its box state display
// beside it.
CDetectionCounterState RefreshDetectionCounter();
