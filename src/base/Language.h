#pragma once

// The process-wide language flag: when set, every message uses its French twin.
// It starts cleared and nothing in the program sets it, so English texts are shown.
bool IsFrenchLanguage();
void SetFrenchLanguage(bool french);

// Picks the text of the current language. Both texts are checked as formats against the
// arguments when the result is used as one.
__attribute__((format_arg(1), format_arg(2))) inline const char* Tr(const char* english,
                                                                    const char* french) {
  return IsFrenchLanguage() ? french : english;
}
