#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reading one line of a chip table file into a row (chip, bib).

// Longest token a line may give; a longer one makes that way of splitting the line fail.
inline constexpr std::size_t kMaxChipTableToken = 255;

// Bib test of a token: leading and trailing double quotes are dropped, then the text is cut at
// its last ',', then at its last '.', then at its last ';'; what remains must be non-empty
// decimal digits whose value fits a signed 32-bit int. "123;", "123,0" and "\"123\"" read 123.
bool ReadBibToken(std::string_view token, int32_t& bib);

// Splits a line into two tokens: the first two blank-separated tokens (the rest of the line is
// ignored); failing that, the text before the first ';' (leading blanks skipped) and the next
// run of non-blanks after it. False when neither way gives two tokens of at most
// kMaxChipTableToken characters.
bool SplitChipTableLine(std::string_view line, std::string_view& first, std::string_view& second);

// The row that a line gives. The line ends at its first NUL byte. Of the two tokens, the one
// that passes the bib test gives the bib and the other, as read, the chip; when both pass, the
// first is the bib. False, outputs untouched, when the line gives no row: no two tokens,
// neither a bib, or a chip longer than kMaxChipLength.
bool ParseChipTableLine(std::string_view line, std::string_view& chip, int32_t& bib);
