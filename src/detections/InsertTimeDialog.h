#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/Chrono.h"

class IOperatorPrompts;

// Bibs the operator may type: any positive number that a chip table row (signed 32 bits) and
// a journal line can hold.
inline constexpr int32_t kMaxManualBib = 2147483647;

// The manual insertion dialog ("Manual bib number input") without its widgets: the fields,
// the day correction display and the checks of OK. The window binds the public fields.
class CInsertTimeDialogModel {
 public:
  // The detector ids of the configured boxes, in box order.
  CInsertTimeDialogModel(IOperatorPrompts& prompts, std::vector<std::string> detectorIds);

  // Opening: the moment is now, the time edit shows it, the bib edit is empty, the detector of
  // the last insertion is proposed, the correction follows today's race day.
  void Open();
  // Test seam: as Open with "now" given (seconds since 1970 and milliseconds).
  void Open(std::time_t now, uint16_t millis);

  std::string timeText;
  std::string bibText;
  int detectorIndex = -1;  // -1: none selected
  int correction = 0;      // index of the "Time correction" list, 0 to 3

  // "Insert time: " and the moment of opening, to the second.
  std::string Caption() const;
  const std::vector<std::string>& DetectorIds() const { return m_detectorIds; }
  // The icon and its "+%dh" label are shown for a correction above 0.
  bool CorrectionShown() const { return correction > 0; }
  std::string CorrectionLabel() const;

  enum class EField { kNone, kBib, kTime, kDetector };
  // The checks in order: bib, chip, time, detector. On a failure the message is shown, the
  // field to correct is FailedField (the bib edit is emptied for a bad bib) and false is
  // returned; nothing is stored. On success the results below are set and the detector index
  // is remembered for the next dialog.
  bool Ok();
  EField FailedField() const { return m_failed; }

  // After a successful OK.
  const CChrono& Moment() const { return m_moment; }
  int32_t Bib() const { return m_bib; }
  const std::string& Chip() const { return m_chip; }
  const std::string& DetectorId() const { return m_detectorId; }
  int Correction() const { return m_correction; }

 private:
  bool Fail(EField field, const char* message);

  IOperatorPrompts& m_prompts;
  std::vector<std::string> m_detectorIds;
  std::time_t m_now = 0;
  CChrono m_moment;
  int32_t m_bib = 0;
  std::string m_chip;
  std::string m_detectorId;
  int m_correction = 0;
  EField m_failed = EField::kNone;
};

// The detector chosen at the last successful insertion of the run (0 at start).
int RememberedDetectorIndex();
void SetRememberedDetectorIndex(int index);
