#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CTSensePendingQueue;
class CLastBoxDetectionList;

// Where a box thread hands its lines: the intake of that thread (a new one, with its
// counters at zero, for every thread start).
class IBoxLineSink {
 public:
  virtual ~IBoxLineSink() = default;
  // takenAtTick: the millisecond tick at which the line was taken.
  virtual void HandleLine(const std::string& line, uint32_t takenAtTick) = 0;
};

// The main window's side as a box thread sees it. Called from the box thread.
class IBoxThreadHost {
 public:
  virtual ~IBoxThreadHost() = default;
  // Posts message 1028: wParam the box number, lParam 1 only for a lost connection.
  virtual void PostBoxState(int boxNumber, int lost) = 0;
  virtual void PlaySound(int resource) = 0;
  virtual std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& queue,
                                                     CLastBoxDetectionList& cache,
                                                     const std::string& logLabel,
                                                     const std::string& linkLabel) = 0;
};
