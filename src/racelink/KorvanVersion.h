#pragma once

#include <string>
#include <string_view>

// Versions of the race-management program below this one are not compatible.
inline constexpr std::string_view kOldestKorvanVersion = "4.40_";

// a, a point, c + 10 x b, and the letter of d: the byte d + 96 ("a" for 1), "_" for 0.
std::string VersionText(int a, int b, int c, int d);
// The version text of a version answer's text ("%d,%d,%d,%d"); empty when it does not give
// four integers.
std::string VersionTextOfAnswer(std::string_view answerText);
// True when a version answer names a version before 4.40: the first number, then c + 10 x b,
// compared as numbers (as texts, "4.100_" and "10.00_" would sort before "4.40_"). An answer
// that does not give four integers is never too old.
bool IsKorvanTooOld(std::string_view answerText);
// The warning shown when the link is dropped for a version that is too old.
std::string KorvanIncompatibleText();
