/*
 * Turns each line read from a box into a recorded or ignored detection. HandleLine decodes the
 * line, gets its detection with the help of the pending queue, then drops type 1 reads and
 * repeated reads, which it judges against the per-chip cache of last reads. It hands kept
 * detections to RecordLiveDetection, with a callback that builds the display line. Every decoded
 * line, whatever becomes of it, adds its treatment time to a window that MeasureTreatment averages
 * and logs.
 */
#include "detections/Intake.h"

#include <chrono>

#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"
#include "boxes/TSenseProtocol.h"
#include "chiptable/ChipTable.h"
#include "core/Chrono.h"
#include "detections/DetectionsPane.h"
#include "detections/LiveDetection.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"

// The steady clock is not moved by wall-clock changes. The cast to 32 bits wraps, but the unsigned
// subtraction in MeasureTreatment still gives the right difference across a wrap.
uint32_t MillisecondTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

CDetectionIntake::CDetectionIntake(CTSensePendingQueue& queue, CLastBoxDetectionList& cache,
                                   std::string logLabel, std::string linkLabel)
    : m_queue(queue),
      m_cache(cache),
      m_logLabel(std::move(logLabel)),
      m_linkLabel(std::move(linkLabel)) {}

void CDetectionIntake::HandleLine(const std::string& received, uint32_t takenAtTick) {
  std::string line = received;
  std::string jsonText;
  int status = 0;
  int unused = 0;
  // A rejected line returns before any counter or the time window is touched.
  if (!DecodeBoxLine(line, jsonText, status, unused)) {
    LogFormat("TSense", 0, Tr("+ %s : Invalid input: %s", "+ %s : Trame invalide: %s"),
              m_logLabel.c_str(), line.c_str());
    return;  // not measured, not counted
  }
  ++m_counters.lines;

  std::string chip;
  std::string timingPoint;
  CChrono time;
  CChrono dayTime;
  int type = 0;
  if (!_GetDetection(line, m_queue, chip, time, dayTime, timingPoint, type)) {
    ++m_counters.invalid;
    LogFormat("TSense", 0, Tr("+ %s : Invalid detection: %s", "+ %s : Détection invalide: %s"),
              m_logLabel.c_str(), line.c_str());
    // An invalid detection still counts as an accepted line, so its time is measured as well.
    MeasureTreatment(takenAtTick);
    return;
  }

  const CSettingsValues& settings = AppSettings();
  // Null means the detection is kept; an empty string marks a repeated read, which is logged with
  // no suffix.
  const char* reason = nullptr;  // set when a filter drops the detection
  if (settings.GTSenseType2Only && type == 1) {
    reason = "(type 1)";  // the cache is not touched
  } else {
    // The check must come before Update, which replaces the reference with this very read.
    if (IsRepeatedRead(chip, time)) reason = "";
    // Every read moves the reference forward, so a chip read on and on stays ignored.
    m_cache.Update(chip, time);
  }

  if (reason != nullptr) {
    ++m_counters.ignored;
    LogFormat("TSense", 75, Tr("+ %s : Detection ignored %s", "+ %s : Détection ignorée %s"),
              m_logLabel.c_str(), reason);
  } else {
    ++m_counters.recorded;
    RecordLiveDetection(chip, timingPoint, time, dayTime, m_events, m_pane,
                        [&] { return DisplayLine(chip); });
  }
  MeasureTreatment(takenAtTick);
}

// Example: delta 1000, last read at 12.400 s, this read at 13.200 s gives a gap of 800 ms, which
// is repeated; a read at 13.500 s gives 1100 ms and is recorded. A delta of 0 or less turns the
// filter off.
bool CDetectionIntake::IsRepeatedRead(const std::string& chip, const CChrono& time) const {
  const int delta = AppSettings().GTSenseIgnoreInputMsDelta;
  if (delta <= 0) return false;
  const CBoxDetection* last = m_cache.Find(chip);
  if (last == nullptr) return false;
  if (time == last->time) return true;
  if (!(time > last->time)) return false;  // an earlier read passes and becomes the reference
  const CChrono gap = time - last->time;
  // The gap is computed in 64 bits from the seconds and milliseconds of the difference.
  const int64_t gapMs = int64_t{gap.m_seconds} * 1000 + gap.m_millis;
  return gapMs < delta;
}

std::string CDetectionIntake::DisplayLine(const std::string& chip) const {
  // With numbers sent, the chip text already holds the bib when the table knew the chip.
  if (AppSettings().GTSenseSendNumbers) return m_linkLabel + "\t# " + chip;
  if (GetChipTableCount() == 0) return m_linkLabel + "\t" + chip;
  int bib = 0;
  if (LookupBib(chip, bib)) return m_linkLabel + "\t" + chip + "\t# " + std::to_string(bib);
  return m_linkLabel + "\t" + chip + "\t# ????";
}

void CDetectionIntake::MeasureTreatment(uint32_t takenAtTick) {
  m_counters.windowTime += m_tick() - takenAtTick;
  ++m_counters.windowCount;
  // The period follows lines, which was incremented just before, so windowCount is at least 1 at
  // the division. Example: 200 lines totalling 3000 ms log 15 ms.
  if (m_counters.lines % kMeanReportLines != 0) return;
  LogFormat("TSense", 0,
            Tr(">> Mean time (on %d last) for detection treatment: %d ms  [%d ignored, %d invalid]",
               ">> Temps moyen (sur les %d dernières) de traitement de détections : %d ms  [%d "
               "ignorées, %d invalides]"),
            static_cast<int>(m_counters.windowCount),
            static_cast<int>(m_counters.windowTime / m_counters.windowCount), m_counters.ignored,
            m_counters.invalid);
  m_counters.windowTime = 0;
  m_counters.windowCount = 0;
}
