#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "boxes/BoxThreadHost.h"

class CTSensePendingQueue;
class CLastBoxDetectionList;
class CDetectionsPaneModel;
class IRecordingEvents;

// Counters of one box thread; zero when the thread starts, never reset while it runs.
struct CIntakeCounters {
  int32_t lines = 0;         // lines that DecodeBoxLine accepted
  int32_t recorded = 0;      // detections handed to the recording side
  int32_t ignored = 0;       // detections dropped by a filter
  int32_t invalid = 0;       // accepted lines that gave no detection
  uint32_t windowTime = 0;   // milliseconds summed since the last mean report
  uint32_t windowCount = 0;  // lines summed in windowTime
};

// Every 200 accepted lines the intake logs the mean treatment time.
inline constexpr int32_t kMeanReportLines = 200;

// The millisecond tick the box thread stamps its lines with.
uint32_t MillisecondTick();

// The intake of one box thread: takes each line read from the box (or made from the pending
// queue), gets its detection, filters type 1 and repeated reads, records what is kept and
// shows it. Runs on its box thread only.
class CDetectionIntake : public IBoxLineSink {
 public:
  CDetectionIntake(CTSensePendingQueue& queue, CLastBoxDetectionList& cache, std::string logLabel,
                   std::string linkLabel);

  // Where kept detections are announced and shown; null means none (no window).
  void SetEvents(IRecordingEvents* events) { m_events = events; }
  void SetDetectionsPane(CDetectionsPaneModel* pane) { m_pane = pane; }
  // The clock of the treatment time (tests stand in for it).
  void SetTick(std::function<uint32_t()> tick) { m_tick = std::move(tick); }

  // takenAtTick: MillisecondTick() when the line was taken.
  void HandleLine(const std::string& line, uint32_t takenAtTick) override;

  const CIntakeCounters& Counters() const { return m_counters; }

 private:
  bool IsRepeatedRead(const std::string& chip, const class CChrono& time) const;
  std::string DisplayLine(const std::string& chip) const;
  void MeasureTreatment(uint32_t takenAtTick);

  CTSensePendingQueue& m_queue;
  CLastBoxDetectionList& m_cache;
  std::string m_logLabel;
  std::string m_linkLabel;
  IRecordingEvents* m_events = nullptr;
  CDetectionsPaneModel* m_pane = nullptr;
  std::function<uint32_t()> m_tick = MillisecondTick;
  CIntakeCounters m_counters;
};
