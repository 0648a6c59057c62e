/*
 * Builds the AddZidClock request line around a detection's forwarding text.
 */
#include "racelink/Requests.h"

#include "detections/JournalLine.h"

std::string AddZidClockLine(const CZidResult& result) {
  return "AddZidClock(" + ForwardingText(result) + ")";
}
