/*
 * Logs only while a log window is attached; shows a box only for non-null prompts.
 */
#include "base/Alert.h"

#include "base/Log.h"
#include "base/OperatorPrompts.h"

void Alert(const std::string& text, IOperatorPrompts* prompts) {
  LogFormat("Internal", 0, "######## %s", text.c_str());
  if (prompts != nullptr) prompts->ShowMessage(text, EPromptIcon::kExclamation);
}
