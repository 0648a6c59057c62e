#pragma once

#include <string>

#include "boxes/ComBox.h"

// ReadLine, bounded: a link still reading after 5 s is disconnected and the test fails.
int ReadLineWithin5s(CComBox& link, std::string& text);
