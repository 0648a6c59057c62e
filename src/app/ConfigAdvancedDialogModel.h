#pragma once

#include <string>

#include "app/IntegerField.h"

class IOperatorPrompts;

// One value of the advanced dialog: its range (edit and spin button) and factory value.
struct CAdvancedValue {
  CIntegerRange range;
  int factory = 0;
};
inline constexpr CAdvancedValue kIgnoreInputMs{{0, 5000}, 50};
inline constexpr CAdvancedValue kIgnoreOutputMs{{50, 5000}, 300};
inline constexpr CAdvancedValue kReadMs{{1, 20}, 1};

// The advanced configuration dialog ("Configuration avancée") without its widgets.
class CConfigAdvancedDialogModel {
 public:
  explicit CConfigAdvancedDialogModel(IOperatorPrompts& prompts) : m_prompts(prompts) {}

  // Opening: the three values from the process-wide settings; a value outside its range (a
  // hand-edited file) shows its factory value instead.
  void Open();
  // "Restore factory settings": the fields only; nothing is stored before OK.
  void RestoreFactorySettings();

  std::string inputDeltaText;   // "GTSenseIgnoreInputMsDelta"
  std::string outputDeltaText;  // "GTSenseIgnoreOutputMsDelta"
  std::string readDeltaText;    // "GTSenseReadMsDelta"

  enum class EField { kNone, kInputDelta, kOutputDelta, kReadDelta };
  // The range checks in field order; the first failure is shown and false returned, nothing
  // stored. Otherwise the three process-wide values are set (the settings file is written by
  // the configuration dialog's OK).
  bool Ok();
  EField FailedField() const { return m_failed; }

 private:
  IOperatorPrompts& m_prompts;
  EField m_failed = EField::kNone;
};
