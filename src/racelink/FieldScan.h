#pragma once

// Internal to lumetra_racelink: the readers of the answer fields. They behave like the scanf
// conversions the answer formats are written in ("%d", "%lf", "%[^\\]"), read a string_view
// only up to its end, and never convert out of range.

#include <string_view>

namespace lumetra_racelink_detail {

class CFieldCursor {
 public:
  explicit CFieldCursor(std::string_view text)
      : m_p(text.data()), m_end(text.data() + text.size()) {}

  bool AtEnd() const { return m_p == m_end; }

  // A literal character of a format: must match exactly, no blank skipped before it.
  bool Literal(char c);
  // "%d": blanks skipped, an optional sign, at least one digit. False, and nothing consumed,
  // when no digit follows or the number does not fit an int.
  bool Int(int& out);
  // "%lf": blanks skipped, then a decimal real. A number that is out of range or not finite
  // reads as 0. False, and nothing consumed, when no number follows.
  bool Real(double& out);
  // "%[^\\]": at least one byte that is not a backslash, as many as there are.
  bool Text(std::string_view& out);

 private:
  const char* m_p;
  const char* m_end;
};

// The value of a whole token as atoi/atof read it: a leading number, 0 when there is none.
int TokenInt(std::string_view token);
double TokenReal(std::string_view token);

}  // namespace lumetra_racelink_detail
