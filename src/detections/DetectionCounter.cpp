/*
 * Turns a count of valid recorded detections into the counter text, in the current language, and
 * decides whether the export and clear commands are enabled.
 */
#include "detections/DetectionCounter.h"

#include <cstdio>

#include "base/Language.h"
#include "detections/RecordedList.h"

CDetectionCounterState DetectionCounterState(int validCount) {
  if (validCount <= 0) {
    return {Tr("No recorded detection", "Aucune détection enregistrée"), false, false};
  }
  // One suffix serves both words: in French both the noun and the participle take the plural.
  const char* plural = validCount > 1 ? "s" : "";
  char text[128];
  if (IsFrenchLanguage()) {
    std::snprintf(text, sizeof text, "%d détection%s enregistrée%s", validCount, plural, plural);
  } else {
    std::snprintf(text, sizeof text, "%d detection%s recorded", validCount, plural);
  }
  return {text, true, true};
}

CDetectionCounterState RefreshDetectionCounter() {
  return DetectionCounterState(ValidResultCount());
}
