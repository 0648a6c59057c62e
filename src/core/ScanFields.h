#pragma once

// Internal to lumetra_core: hand-written stand-ins for the sscanf conversions that the time
// parsers of CChrono are defined by ("%ld", "%Nd", literal characters). They read a
// std::string_view and stop at its end or at a NUL byte, like sscanf on a C string, and never
// read out of bounds.

#include <cstdint>
#include <string_view>

namespace lumetra_core_detail {

// One integer conversion as read: its sign and its run of digits (not yet converted, so that a
// caller can take the value, its first digits or its low bits without overflow).
struct CScannedInt {
  bool negative = false;
  const char* digits = nullptr;
  int count = 0;  // number of digits, at least 1 after a successful scan

  // The value, false when it does not fit signed 64 bits.
  bool ToInt64(int64_t& out) const {
    uint64_t magnitude = 0;
    for (int i = 0; i < count; ++i) {
      const uint64_t digit = static_cast<uint64_t>(digits[i] - '0');
      if (magnitude > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
    }
    out = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }

  // The magnitude modulo 65536 (what a 16-bit variable keeps of it).
  uint16_t Low16() const {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      value = (value * 10 + static_cast<uint32_t>(digits[i] - '0')) & 0xFFFFu;
    }
    return static_cast<uint16_t>(value);
  }
};

class CScanCursor {
 public:
  explicit CScanCursor(std::string_view text)
      : m_p(text.data()), m_end(text.data() + text.size()) {}

  // A literal non-blank character of a format: must match exactly.
  bool Literal(char c) {
    if (m_p < m_end && *m_p == c) {
      ++m_p;
      return true;
    }
    return false;
  }

  // "%d"/"%ld" (width 0) or "%Nd": skips blanks, then at most `width` characters of an optional
  // sign and at least one digit. False (nothing usable) when no digit follows.
  bool Int(CScannedInt& out, int width = 0) {
    while (m_p < m_end && IsBlank(*m_p)) ++m_p;
    const char* p = m_p;
    const char* limit = m_end;
    if (width > 0 && m_end - p > width) limit = p + width;
    bool negative = false;
    if (p < limit && (*p == '+' || *p == '-')) {
      negative = *p == '-';
      ++p;
    }
    const char* first = p;
    while (p < limit && *p >= '0' && *p <= '9') ++p;
    if (p == first) return false;
    out.negative = negative;
    out.digits = first;
    out.count = static_cast<int>(p - first);
    m_p = p;
    return true;
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }

  const char* m_p;
  const char* m_end;
};

// "%ld<sep>%ld<sep>%ld.%ld": the number of fields matched (0-4), as sscanf would count them.
inline int ScanFourFields(std::string_view text, char separator, CScannedInt (&fields)[4]) {
  CScanCursor cursor(text);
  if (!cursor.Int(fields[0])) return 0;
  if (!cursor.Literal(separator) || !cursor.Int(fields[1])) return 1;
  if (!cursor.Literal(separator) || !cursor.Int(fields[2])) return 2;
  if (!cursor.Literal('.') || !cursor.Int(fields[3])) return 3;
  return 4;
}

// (h*60 + m)*60 + s + extraSeconds in 64 bits; false when any field or the result does not fit
// signed 32 bits in the end (or 64 bits on the way).
inline bool HmsToSeconds(const CScannedInt (&fields)[4], int64_t extraSeconds, int32_t& out) {
  int64_t h = 0;
  int64_t m = 0;
  int64_t s = 0;
  if (!fields[0].ToInt64(h) || !fields[1].ToInt64(m) || !fields[2].ToInt64(s)) return false;
  int64_t total = 0;
  if (__builtin_mul_overflow(h, int64_t{60}, &total) || __builtin_add_overflow(total, m, &total) ||
      __builtin_mul_overflow(total, int64_t{60}, &total) ||
      __builtin_add_overflow(total, s, &total) ||
      __builtin_add_overflow(total, extraSeconds, &total)) {
    return false;
  }
  if (total < INT32_MIN || total > INT32_MAX) return false;
  out = static_cast<int32_t>(total);
  return true;
}

}  // namespace lumetra_core_detail
