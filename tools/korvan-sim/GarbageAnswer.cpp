/*
 * Picks one of five fixed malformed answers by n modulo 5.
 */
#include "GarbageAnswer.h"

namespace {

constexpr std::size_t kLongAnswer = 5000;

}  // namespace

std::string GarbageAnswer(long long n) {
  // A negative n leaves a negative remainder and falls to default.
  switch (n % 5) {
    case 0:
      // The explicit length 18 keeps the embedded NUL bytes.
      return std::string("\x00\x01\x02\xff\xfe\x80junk\x1b[0m\x7f\r\x90\x91", 18);
    case 1:
      return "NFO:5 " + std::string(kLongAnswer, 'L');
    case 2:
      return "NFO:5NoSpaceBeforeThisText";
    case 3:
      return "ERR:none";
    default:
      return "RES:1\\1\\10:00:00\\1\\10.0\\FRA\\Race\\1";
  }
}
