#pragma once

// The process-wide language flag: when set, every message uses its French twin.
// It starts cleared and nothing in the program sets it, so English texts are shown.
bool IsFrenchLanguage();
void SetFrenchLanguage(bool french);

// Picks the text of the current language.
inline const char* Tr(const char* english, const char* french) {
  return IsFrenchLanguage() ? french : english;
}
