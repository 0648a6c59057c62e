#include "core/Chrono.h"

#include <time.h>

#include <ctime>

// Construction, clock, comparison and arithmetic of CChrono. Parsing is in ChronoParse.cpp,
// formatting in ChronoFormat.cpp.

namespace {

// Low 32 bits of a 64-bit value as a signed 32-bit value (two's complement, no UB).
int32_t Low32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t LocalSecondOfDay(std::time_t t) {
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

struct CClockReading {
  std::time_t seconds;
  uint16_t millis;
};

CClockReading ReadClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return {ts.tv_sec, static_cast<uint16_t>(ts.tv_nsec / 1000000)};
}

// Lexicographic comparison of (seconds signed, millis): -1, 0 or 1.
int CompareFields(const CChrono& a, const CChrono& b) {
  if (a.m_seconds != b.m_seconds) return a.m_seconds < b.m_seconds ? -1 : 1;
  if (a.m_millis != b.m_millis) return a.m_millis < b.m_millis ? -1 : 1;
  return 0;
}

}  // namespace

CChrono::CChrono(EChronoInit kind) {
  if (kind == EChronoInit::kNow) {
    SetNow();
  } else if (kind == EChronoInit::kNowTimeOfDay) {
    SetNowTimeOfDay();
  }
}

void CChrono::SetNow() {
  const CClockReading now = ReadClock();
  m_seconds = Low32(static_cast<int64_t>(now.seconds));
  m_millis = now.millis;
}

void CChrono::SetNowTimeOfDay() {
  const CClockReading now = ReadClock();
  SetNowTimeOfDay(now.seconds, now.millis);
}

void CChrono::SetNowTimeOfDay(std::time_t now, uint16_t millis) {
  m_millis = millis;
  m_seconds = LocalSecondOfDay(now);
}

void CChrono::ToAbsoluteToday() {
  ToAbsoluteToday(std::time(nullptr));
}

void CChrono::ToAbsoluteToday(std::time_t now) {
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return;
  // Today's date at 00:00:00, converted back with the daylight-saving flag of now: on the two
  // change-over days this is an hour off the true midnight, but a clock time of today read in the
  // current offset then lands on its instant.
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  const std::time_t midnight = std::mktime(&local);
  m_seconds = Low32(static_cast<int64_t>(m_seconds) + static_cast<int64_t>(midnight));
}

void CChrono::ToTimeOfDay() {
  m_seconds = LocalSecondOfDay(static_cast<std::time_t>(m_seconds));
}

bool CChrono::operator<(const CChrono& other) const {
  if (IsSet() != other.IsSet()) return IsSet();
  return CompareFields(*this, other) < 0;
}

bool CChrono::operator<=(const CChrono& other) const {
  if (IsSet() != other.IsSet()) return IsSet();
  return CompareFields(*this, other) <= 0;
}

bool CChrono::operator>(const CChrono& other) const {
  if (IsSet() != other.IsSet()) return !IsSet();
  return CompareFields(*this, other) > 0;
}

bool CChrono::operator>=(const CChrono& other) const {
  if (IsSet() != other.IsSet()) return !IsSet();
  return CompareFields(*this, other) >= 0;
}

CChrono CChrono::operator-(const CChrono& other) const {
  int64_t seconds = static_cast<int64_t>(m_seconds) - other.m_seconds;
  int millis = static_cast<int>(m_millis) - static_cast<int>(other.m_millis);
  if (m_millis < other.m_millis) {
    seconds -= 1;
    millis += 1000;
  }
  return CChrono(Low32(seconds), static_cast<uint16_t>(millis));
}

CChrono CChrono::operator+(const CChrono& other) const {
  int64_t seconds = static_cast<int64_t>(m_seconds) + other.m_seconds;
  int millis = static_cast<int>(m_millis) + static_cast<int>(other.m_millis);
  if (millis >= 1000) {
    seconds += 1;
    millis -= 1000;
  }
  return CChrono(Low32(seconds), static_cast<uint16_t>(millis));
}
