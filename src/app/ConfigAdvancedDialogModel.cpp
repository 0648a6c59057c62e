/*
 * Keeps the advanced dialog's three millisecond values as editable text. Open and
 * RestoreFactorySettings fill the text, and Ok parses all three before anything is stored. Each
 * CAdvancedValue constant supplies both the accepted range and the fallback value.
 */
#include "app/ConfigAdvancedDialogModel.h"

#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"

namespace {

// A stored value outside the range shows the factory value; for example 9000 for kIgnoreInputMs (0
// to 5000) shows "50".
std::string SafeText(int value, const CAdvancedValue& field) {
  const bool inRange = value >= field.range.minimum && value <= field.range.maximum;
  return std::to_string(inRange ? value : field.factory);
}

}  // namespace

void CConfigAdvancedDialogModel::Open() {
  const CSettingsValues& s = AppSettings();
  inputDeltaText = SafeText(s.GTSenseIgnoreInputMsDelta, kIgnoreInputMs);
  outputDeltaText = SafeText(s.GTSenseIgnoreOutputMsDelta, kIgnoreOutputMs);
  readDeltaText = SafeText(s.GTSenseReadMsDelta, kReadMs);
  // Clears any failure mark left from an earlier OK.
  m_failed = EField::kNone;
}

void CConfigAdvancedDialogModel::RestoreFactorySettings() {
  inputDeltaText = std::to_string(kIgnoreInputMs.factory);
  outputDeltaText = std::to_string(kIgnoreOutputMs.factory);
  readDeltaText = std::to_string(kReadMs.factory);
}

bool CConfigAdvancedDialogModel::Ok() {
  // The text and field members are references into this model and the constants; value receives
  // the parsed number.
  struct CCheck {
    const std::string& text;
    const CAdvancedValue& field;
    EField id;
    int value = 0;
  };
  CCheck checks[] = {{inputDeltaText, kIgnoreInputMs, EField::kInputDelta},
                     {outputDeltaText, kIgnoreOutputMs, EField::kOutputDelta},
                     {readDeltaText, kReadMs, EField::kReadDelta}};
  // Stops at the first bad field, so the settings are written for all three or for none.
  for (CCheck& check : checks) {
    std::string message;
    if (!CheckIntegerField(check.text, check.field.range, check.value, message)) {
      m_failed = check.id;
      m_prompts.ShowMessage(message, EPromptIcon::kExclamation);
      return false;
    }
  }
  m_failed = EField::kNone;
  CSettingsValues& s = AppSettings();
  // The indices follow the order of the checks array above.
  s.GTSenseIgnoreInputMsDelta = checks[0].value;
  s.GTSenseIgnoreOutputMsDelta = checks[1].value;
  s.GTSenseReadMsDelta = checks[2].value;
  return true;
}
