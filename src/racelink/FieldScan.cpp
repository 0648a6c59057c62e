/*
 * Scanf-like field readers over a string_view: each reader scans with a local pointer and moves
 * the cursor only on success, so a failed step in a chain leaves the cursor where it was; the
 * Token helpers read a leading number and fall back to 0.
 */
#include "racelink/FieldScan.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

#include "platform/TextUtil.h"

namespace lumetra_racelink_detail {

bool CFieldCursor::Literal(char c) {
  if (m_p == m_end || *m_p != c) return false;
  ++m_p;
  return true;
}

bool CFieldCursor::Int(int& out) {
  const char* p = m_p;
  while (p != m_end && IsBlank(*p)) ++p;
  bool negative = false;
  if (p != m_end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* first = p;
  long long value = 0;
  while (p != m_end && *p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // INT_MAX + 1 is let through so that "-2147483648" reaches INT_MIN after negation;
    // "2147483648" passes here but fails the range check below.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;  // stops before any overflow
    ++p;
  }
  if (p == first) return false;
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  out = static_cast<int>(value);
  m_p = p;
  return true;
}

bool CFieldCursor::Real(double& out) {
  const char* p = m_p;
  while (p != m_end && IsBlank(*p)) ++p;
  // from_chars takes a minus sign but not a plus sign.
  if (p != m_end && *p == '+') {
    ++p;
    if (p != m_end && *p == '-') return false;
  }
  double value = 0;
  const auto [next, error] = std::from_chars(p, m_end, value, std::chars_format::general);
  if (error == std::errc::invalid_argument) return false;
  // An out-of-range number such as "1e999", or "inf" or "nan", reads as 0 but still consumes its
  // characters.
  out = (error == std::errc() && std::isfinite(value)) ? value : 0.0;
  m_p = next;
  return true;
}

bool CFieldCursor::Text(std::string_view& out) {
  const char* p = m_p;
  while (p != m_end && *p != '\\') ++p;
  // An empty run, as when the cursor sits on a backslash, is a failed match.
  if (p == m_p) return false;
  out = std::string_view(m_p, static_cast<std::size_t>(p - m_p));
  m_p = p;
  return true;
}

int TokenInt(std::string_view token) {
  int value = 0;
  CFieldCursor cursor(token);
  return cursor.Int(value) ? value : 0;
}

double TokenReal(std::string_view token) {
  double value = 0;
  CFieldCursor cursor(token);
  return cursor.Real(value) ? value : 0.0;
}

}  // namespace lumetra_racelink_detail
