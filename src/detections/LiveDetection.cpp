/*
 * Sends one live detection down a single path: it is recorded, the counter refresh is requested,
 * the sound plays if set and the pane line is added if set. The settings are read once per call.
 */
#include "detections/LiveDetection.h"

#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"

CZidResultPtr RecordLiveDetection(const std::string& bib, const std::string& detectorId,
                                  const CChrono& moment, const CChrono& timeOfDay,
                                  IRecordingEvents* events, CDetectionsPaneModel* pane,
                                  const std::function<std::string()>& paneText) {
  const CSettingsValues& settings = AppSettings();
  // Recording comes first, so the sound and the pane line always refer to a record that is already
  // in the list.
  CZidResultPtr record = RecordDetection(bib, detectorId, moment, timeOfDay);
  if (events) {
    events->RequestCounterRefresh();
    if (settings.GTSenseBeepDetections) events->PlaySound(kSoundDetection);
  }
  // paneText runs only here, so its formatting costs nothing when the pane is null or
  // BLogDetections is off.
  if (pane && settings.BLogDetections) AddDetectionLine(*pane, paneText(), record, timeOfDay);
  return record;
}
