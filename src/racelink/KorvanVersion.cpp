/*
 * Reads a version answer of four comma-separated integers with CFieldCursor and turns it into the
 * displayed version text or an age check; both fold b and c into one minor number, c + 10 × b.
 */
#include "racelink/KorvanVersion.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "racelink/FieldScan.h"

using lumetra_racelink_detail::CFieldCursor;

std::string VersionText(int a, int b, int c, int d) {
  // In 64 bits: no pair of ints can overflow it.
  const long long minor = static_cast<long long>(c) + 10LL * b;
  std::string text = FormatText("%d.%lld", a, minor);
  // For example (4, 3, 5, 1) gives minor 35 and letter 'a', so "4.35a"; (4, 4, 0, 0) gives
  // "4.40_".
  const char letter = d == 0 ? '_' : static_cast<char>(static_cast<unsigned char>(d + 96LL));
  if (letter != '\0') text += letter;  // a zero byte would end the text there
  return text;
}

namespace {

// The four integers of a version answer ("%d,%d,%d,%d").
bool ReadVersion(std::string_view answerText, int& a, int& b, int& c, int& d) {
  CFieldCursor cursor(answerText);
  return cursor.Int(a) && cursor.Literal(',') && cursor.Int(b) && cursor.Literal(',') &&
         cursor.Int(c) && cursor.Literal(',') && cursor.Int(d);
}

}  // namespace

std::string VersionTextOfAnswer(std::string_view answerText) {
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  return ReadVersion(answerText, a, b, c, d) ? VersionText(a, b, c, d) : std::string();
}

bool IsKorvanTooOld(std::string_view answerText) {
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  if (!ReadVersion(answerText, a, b, c, d)) return false;
  const long long minor = static_cast<long long>(c) + 10LL * b;
  // Compared as numbers: (10, 0, 0, 0) is not too old, while (4, 3, 9, 0) has minor 39 and is.
  return a < 4 || (a == 4 && minor < 40);
}

std::string KorvanIncompatibleText() {
  return Tr("Your Korvan version is not compatible with this Lumetra version!",
            "Version Korvan incompatible avec cette version de Lumetra !");
}
