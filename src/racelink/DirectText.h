#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A received answer as the reader hands it to the main window: the line without its line
// feed, then "\n\r".

// The room for one line in the reader's 2048-byte buffer.
inline constexpr std::size_t kDirectLineMax = 2047;
inline constexpr std::string_view kDirectLineEnd = "\n\r";

// Level of the ">>> " line that logs every received answer before it is decoded.
inline constexpr int kReceivedLineLogLevel = 60;

// The text handed over for one received line: the line, which ends at a zero byte and is cut
// to 2047 bytes (never inside a UTF-8 sequence), then "\n\r".
std::string MakeDirectText(std::string_view line);

// The same bounds applied to a text that is already handed over: its line part (before a
// final "\n\r", which is kept) ends at a zero byte and is cut to 2047 bytes.
std::string ClipDirectText(std::string_view text);

// ">>> " and the text, as logged on receipt.
std::string ReceivedLineLogText(std::string_view text);
