/*
 * Builds the n-th fault line by n modulo 5, reusing the escaped Moment, TimingPoint and Type
 * members of a normal object as the common tail.
 */
#include "MalformedLine.h"

#include "DetectionLine.h"

std::string MalformedLine(long long n, const std::string& moment, const std::string& timingPoint) {
  const std::string body = "\"Moment\":" + JsonString(moment) +
                           ",\"TimingPoint\":" + JsonString(timingPoint) + ",\"Type\":2}";
  switch (n % 5) {
    case 0:
      return "STATUS box ready";
    case 1:
      // Cutting the body at its middle leaves a string, the object and the array unclosed.
      return "[{\"Chip\":4242," + body.substr(0, body.size() / 2);
    case 2:
      return "{\"Chip\":4242," + body;
    case 3:
      return "[{\"ChipCode\":4242," + body + "]";
    default:
      // The length 17 is given explicitly because the literal starts with a NUL byte, which would
      // end a construction from a plain C string at once.
      return std::string("\x00\x01\x02\xff\xfe\x80junk\x1b[0m\x7f\x90\x91", 17);
  }
}
