#pragma once

#include <string>

// printf into a text of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
