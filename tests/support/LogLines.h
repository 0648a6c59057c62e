#pragma once

#include <string>
#include <vector>

// The message part of each line of the log file (after "<time stamp> : "); a line without a
// time stamp is kept whole. Fails the calling test on a line without CR LF.
std::vector<std::string> LogFileMessages();
