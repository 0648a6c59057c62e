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

// The main window's side as a box thread sees it. Every call comes from the box thread; the
// Post... calls hand the event to the main thread and return at once (they never wait for it).
class IBoxThreadHost {
 public:
  virtual ~IBoxThreadHost() = default;
  // Message 1028: wParam the box number, lParam 1 only for a lost connection.
  virtual void PostBoxState(int boxNumber, int lost) = 0;
  // The connect command's one attempt ended: connected, or the alert text of the failure. A
  // connected thread then waits for LetBoxThreadRead (or a stop) before it reads.
  virtual void PostConnectAttempt(int boxNumber, bool connected, std::string alertText) = 0;
  // The thread has ended: its box may be started again (after ReapBoxThread).
  virtual void PostBoxThreadEnded(int boxNumber) = 0;
  // A sound of the program, played on the main thread.
  virtual void PostSound(int resource) = 0;
  virtual std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& queue,
                                                     CLastBoxDetectionList& cache,
                                                     const std::string& logLabel,
                                                     const std::string& linkLabel) = 0;
};
