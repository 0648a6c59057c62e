#pragma once

#include <string>

// The integer fields of the configuration dialogs: the whole text, trimmed, must be a decimal
// integer within [minimum, maximum]. The refusals are the program's own (French) texts,
// "Tapez un nombre entier." and "Tapez un nombre entier compris entre %1 et %2.", the same in
// both languages.
struct CIntegerRange {
  int minimum = 0;
  int maximum = 0;
};

bool CheckIntegerField(const std::string& text, CIntegerRange range, int& value,
                       std::string& message);
