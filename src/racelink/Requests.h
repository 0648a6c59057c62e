#pragma once

#include <array>
#include <string>

#include "detections/ZidResult.h"

// The request lines sent to the race-management program, without the CR LF that sending adds.

// The keep-alive query, every 30 seconds while connected.
inline constexpr const char* kPingCommand = "Ping()";

// Sent back to back, in this order, once a connection is up.
inline constexpr std::array<const char*, 7> kOpeningQueries = {
    "GetMode()",    "GetUserName()",         "GetCompetitionName()", "GetFilename()",
    "GetVersion()", "GetPrintableVersion()", "GetDetectorList()",
};

// "AddZidClock(1<TAB>detector<TAB>bib<TAB>1<TAB>time text)" for a recorded detection.
std::string AddZidClockLine(const CZidResult& result);
