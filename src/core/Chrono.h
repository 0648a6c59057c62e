#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// How a CChrono is initialised by CChrono(EChronoInit); the values are the kinds 0/1/2.
enum class EChronoInit : int {
  kUnset = 0,         // (0, 0)
  kNow = 1,           // SetNow
  kNowTimeOfDay = 2,  // SetNowTimeOfDay
};

// The one time value of the system: whole seconds and milliseconds, read either as a
// time of day / duration (seconds from local midnight, possibly beyond 24 hours) or as an
// absolute time (seconds since 1970, broken down in local time). Both fields 0 means unset,
// which ranks after every set value.
class CChrono {
 public:
  CChrono() = default;
  // Fields set to the two numbers, without normalisation.
  CChrono(int32_t seconds, uint16_t millis) : m_seconds(seconds), m_millis(millis) {}
  // kUnset: unset; kNow: SetNow; kNowTimeOfDay: SetNowTimeOfDay. Any other kind: unset.
  explicit CChrono(EChronoInit kind);
  CChrono(const CChrono&) = default;
  CChrono(CChrono&&) = default;
  CChrono& operator=(const CChrono&) = default;
  CChrono& operator=(CChrono&&) = default;
  virtual ~CChrono() = default;

  int32_t Seconds() const { return m_seconds; }
  uint16_t Millis() const { return m_millis; }

  // --- State and clock -------------------------------------------------------------------
  bool IsSet() const { return m_seconds != 0 || m_millis != 0; }
  void Clear() {
    m_seconds = 0;
    m_millis = 0;
  }
  // Seconds since 1970 (low 32 bits) and the clock's milliseconds.
  void SetNow();
  // Local hour*3600 + minute*60 + second of now, and the clock's milliseconds.
  void SetNowTimeOfDay();
  // Test seam: as SetNowTimeOfDay with "now" given (seconds since 1970 and milliseconds).
  void SetNowTimeOfDay(std::time_t now, uint16_t millis);
  // Adds the absolute time of today's local midnight (converted back with the daylight-saving
  // flag of the current local time).
  void ToAbsoluteToday();
  // Test seam: as ToAbsoluteToday with "now" given.
  void ToAbsoluteToday(std::time_t now);
  // Takes m_seconds as an absolute time and replaces it by its local time of day.
  void ToTimeOfDay();

  // --- Comparison (unset ranks above every set value) -------------------------------------
  bool operator<(const CChrono& other) const;
  bool operator<=(const CChrono& other) const;
  bool operator>(const CChrono& other) const;
  bool operator>=(const CChrono& other) const;
  bool operator==(const CChrono& other) const {
    return m_seconds == other.m_seconds && m_millis == other.m_millis;
  }
  bool operator!=(const CChrono& other) const { return !(*this == other); }

  // --- Arithmetic (unset operands count as 0; seconds wrap in 32 bits, never overflow) ----
  CChrono operator-(const CChrono& other) const;
  CChrono operator+(const CChrono& other) const;

  // --- Parsing: true on success; on failure the value is left unchanged --------------------
  // "%ld:%ld:%ld.%ld", "%ld.%ld.%ld.%ld" (fraction in hundredths), then "%ld.%ld.%ld",
  // "%ld:%ld:%ld" (0 ms). A fraction of 3+ digits keeps its first two digits; a negative
  // fraction fails; a result outside signed 32 bits fails.
  bool ParseTime(std::string_view text);
  // "%ld:%ld:%ld.%ld" or "%ld.%ld.%ld.%ld", fraction in milliseconds kept in 16 bits, 1000 ms
  // carried into the seconds. A negative fraction or a result outside 32 bits fails.
  bool ParseTimeMs(std::string_view text);
  // Date "%4d%02d%02d", time "%02d%02d%02d", milliseconds = hundredths x 10 (hundredths must be
  // 0-99). Local date-time, automatic daylight saving; a date that mktime moves fails.
  bool ParseDateTime(std::string_view date, std::string_view time, int hundredths);
  // Date "%4d%02d%02d", time "%ld:%ld:%ld.%ld" or else "%02d%02d%02d.%d"; milliseconds = the
  // fraction, which must be 0-999.
  bool ParseDateTimeMs(std::string_view date, std::string_view time);

  // --- Formatting: time of day / duration ------------------------------------------------
  // A negative value (a negative difference) prints as "-" followed by the text of its
  // magnitude; rounding is then away from zero.
  std::string Format() const;             // "%02ld:%02ld:%02ld.%02d", hours not wrapped
  std::string FormatSeconds() const;      // "%02ld:%02ld:%02ld", fraction dropped
  std::string FormatRounded() const;      // "%02ld:%02ld:%02ld", rounded up to the second
  std::string FormatRoundedDays() const;  // rounded, "+%dh %02ld:%02ld:%02ld" past 24 hours
  std::string FormatCompact() const;      // rounded, no ':' and no leading '0'

  // --- Formatting: absolute time, in local time ------------------------------------------
  std::string FormatClock() const;         // "HH:MM:SS.hh"; unset: "00:00:00.00"
  std::string FormatClockSeconds() const;  // "HH:MM:SS"; unset: "00:00:00"
  std::string FormatFrenchDate() const;    // "%s %02d %s %4d", e.g. "Mer 10 Juin 2026"

  int32_t m_seconds = 0;
  uint16_t m_millis = 0;
};
