#pragma once

#include <string>

// Codes that the decoding of answers gives a meaning of its own.
inline constexpr int kCommandPing = 20;
inline constexpr int kCommandVersion = 27;
inline constexpr int kStatusDetectionTaken = 3;  // the one outcome that shows the runner's ranks
inline constexpr int kStatusControlTime = -8;    // the record is ignored
inline constexpr int kResultInformation = 105;   // information answers and undecodable lines
inline constexpr int kResultNoLayout = -20;      // no record layout matched

// The query an information answer belongs to, by its command code (for the log).
std::string CommandName(int code);
// The meaning of a record's status or of an error answer's code.
std::string StatusText(int code);
