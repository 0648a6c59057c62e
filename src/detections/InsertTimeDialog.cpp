/*
 * Holds the state of the manual time insertion dialog. Open fills the fields from the current
 * time, the remembered detector and today's race day. Ok then validates the bib, the chip, the
 * time and the detector in that order before committing them to the model. Each failure records
 * the faulty field and shows an exclamation message through the operator prompts, leaving the
 * committed values untouched. The detector choice is kept process-wide in an atomic, so the next
 * opening preselects it.
 */
#include "detections/InsertTimeDialog.h"

#include <atomic>
#include <charconv>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"
#include "chiptable/ChipTable.h"
#include "core/RaceDays.h"
#include "platform/TextUtil.h"

namespace {

// Process-wide, so a dialog opened later preselects the detector last confirmed.
std::atomic<int> g_rememberedDetector{0};

// The whole text as a decimal number from 1 to kMaxManualBib ("+" allowed). A text that only
// starts with digits ("12b") is refused: it would record another runner than the one typed.
bool ReadBib(std::string_view text, int32_t& bib) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Refuses "++5", "+-5" and a leading "-" before from_chars sees them.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value <= 0 || value > kMaxManualBib) return false;
  bib = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int RememberedDetectorIndex() {
  return g_rememberedDetector;
}

void SetRememberedDetectorIndex(int index) {
  g_rememberedDetector = index;
}

CInsertTimeDialogModel::CInsertTimeDialogModel(IOperatorPrompts& prompts,
                                               std::vector<std::string> detectorIds)
    : m_prompts(prompts), m_detectorIds(std::move(detectorIds)) {}

void CInsertTimeDialogModel::Open() {
  CChrono now(EChronoInit::kNow);
  Open(static_cast<std::time_t>(static_cast<uint32_t>(now.m_seconds)), now.m_millis);
}

void CInsertTimeDialogModel::Open(std::time_t now, uint16_t millis) {
  m_now = now;
  m_moment = CChrono(static_cast<int32_t>(now), millis);
  bibText.clear();
  timeText = m_moment.FormatClock();
  const int remembered = RememberedDetectorIndex();
  if (m_detectorIds.empty()) {
    detectorIndex = -1;
  } else {
    // A remembered index outside the current list, for example 5 with three detectors, falls back
    // to the first detector.
    detectorIndex =
        remembered >= 0 && remembered < static_cast<int>(m_detectorIds.size()) ? remembered : 0;
  }
  // The correction preset is today's race day, and 0 when today is D0 or none of D0..D3.
  correction = RaceDayIndex(LocalDateText(now)).value_or(0);
  m_failed = EField::kNone;
}

std::string CInsertTimeDialogModel::Caption() const {
  return std::string(Tr("Insert time: ", "Insertion du temps : ")) + m_moment.FormatClockSeconds();
}

std::string CInsertTimeDialogModel::CorrectionLabel() const {
  return FormatText("+%dh", correction * 24);
}

bool CInsertTimeDialogModel::Fail(EField field, const char* message) {
  m_failed = field;
  m_prompts.ShowMessage(message, EPromptIcon::kExclamation);
  return false;
}

bool CInsertTimeDialogModel::Ok() {
  m_failed = EField::kNone;
  int32_t bib = 0;
  if (!ReadBib(TrimBlanks(bibText), bib)) {
    // Only a bad bib empties its field, ready for a new entry.
    bibText.clear();
    return Fail(EField::kBib, Tr("Empty or invalid runner bib!", "Dossard vide ou invalide !"));
  }
  std::string chip = std::to_string(bib);
  // Unless bib numbers are sent as they are, the bib must map to a chip; otherwise the chip text
  // is the bib itself.
  if (!AppSettings().GTSenseSendNumbers && !FindChipOfBib(bib, chip)) {
    return Fail(EField::kBib, Tr("Runner bib not found in chip translation table!",
                                 "Dossard non trouvé dans la table de correspondance !"));
  }
  CChrono time;
  if (!time.ParseTime(TrimBlanks(timeText))) {
    return Fail(EField::kTime, Tr("Time is empty or invalid!", "Temps invalide !"));
  }
  // The typed time of day is made absolute on the date taken when the dialog opened, not on the
  // date Ok is pressed.
  time.ToAbsoluteToday(m_now);
  if (detectorIndex < 0 || detectorIndex >= static_cast<int>(m_detectorIds.size())) {
    return Fail(EField::kDetector, Tr("No Detector Id.!", "Pas de n° de détecteur !"));
  }
  m_moment = time;
  m_bib = bib;
  m_chip = chip;
  // A negative correction is stored as 0 days.
  m_correction = correction < 0 ? 0 : correction;
  const std::string& entry = m_detectorIds[static_cast<std::size_t>(detectorIndex)];
  // The detector id is the entry's text before its first space, trimmed; an entry without a space
  // is used whole.
  m_detectorId = std::string(TrimBlanks(entry.substr(0, entry.find(' '))));
  SetRememberedDetectorIndex(detectorIndex);
  return true;
}
