#pragma once

#include <string>
#include <string_view>

// Small text helpers shared by the parsers. Only ASCII letters fold and only ASCII blanks
// trim: bytes above 127 pass through untouched.

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

inline std::string LowerAsciiCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// Drops a UTF-8 sequence left incomplete at the end of a text by a cut.
inline void DropIncompleteUtf8Tail(std::string& text) {
  std::size_t lead = text.size();
  std::size_t continuation = 0;
  while (lead > 0 && continuation < 4 &&
         (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuation;
  }
  if (lead == 0) return;
  const auto first = static_cast<unsigned char>(text[lead - 1]);
  const std::size_t need = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  if (need > continuation) text.resize(lead - 1);
}

// Cuts a text to at most maxBytes without splitting a UTF-8 sequence.
inline void CutUtf8(std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  text.resize(maxBytes);
  DropIncompleteUtf8Tail(text);
}
