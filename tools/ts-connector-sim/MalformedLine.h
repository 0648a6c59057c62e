#pragma once

#include <string>

// The n-th malformed line (n from 0), cycling through five faults: not JSON, broken JSON, an
// object instead of an array, an array whose object lacks the "Chip" key, and binary junk.
// None carries a usable detection; none holds a carriage return, line feed or tab, so each
// stays one line on the wire and in the send log.
std::string MalformedLine(long long n, const std::string& moment, const std::string& timingPoint);
