#pragma once

#include <string>

// The n-th garbage answer (n from 0), cycling through: binary bytes, an answer longer than
// 4096 bytes, "NFO:" with no space before its text, "ERR:" with no number, and a "RES:1"
// record that runs out of tokens before its status. None holds a line feed.
std::string GarbageAnswer(long long n);
