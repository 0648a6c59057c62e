/*
 * Gives each record a serial number from a process-wide counter that starts at 1. Copy
 * construction and assignment take the source's serial, so a copy-constructed record uses up a
 * number and then overwrites it.
 */
#include "detections/ZidResult.h"

namespace {
std::atomic<int32_t> g_nextSerial{1};
}

CZidResult::CZidResult() : serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

CZidResult::CZidResult(const CZidResult& other)
    : CZidResult() {  // a working copy draws a number too, then takes the original's
  *this = other;
}

CZidResult& CZidResult::operator=(const CZidResult& other) {
  if (this == &other) return *this;
  bib = other.bib;
  timeText = other.timeText;
  detectorId = other.detectorId;
  absoluteClock = other.absoluteClock;
  reserved1 = other.reserved1;
  reserved2 = other.reserved2;
  // std::atomic cannot be copy-assigned, so the value is loaded from the source and stored into
  // this record.
  valid.store(other.valid.load(std::memory_order_relaxed), std::memory_order_relaxed);
  serial = other.serial;
  return *this;
}
