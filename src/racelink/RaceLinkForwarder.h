#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "detections/DetectionForwarder.h"
#include "racelink/ForwardBacklog.h"

// Whole-run counts of the forwarding, for the exit summary.
struct CForwardingCounts {
  long long forwarded = 0;  // detections handed to a connection
  long long waiting = 0;    // detections in the backlog now
  long long dropped = 0;    // detections given up: backlog full, or backlog off while down
};

// Hands each recorded detection to Korvan-Pro as an AddZidClock line. A connection takes
// detections only once its opening series has gone out, so the series always comes first.
// Until then, and while the link is down or its peer reads nothing, detections wait in a
// bounded backlog ("ForwardBacklog" 1) and go out, oldest first, once the link is back; with
// "ForwardBacklog" 0 only those recorded while a connection waits for its opening series wait,
// and the others are dropped and counted. Lines a connection ended without sending come back
// to the backlog's front.
class CRaceLinkForwarder : public IDetectionForwarder {
 public:
  using Clock = std::chrono::steady_clock;

  // Any thread (RecordDetection); never waits for the peer.
  void Forward(const CZidResult& result) override;

  // Main thread, when the opening timer fires: sends the seven opening queries on the current
  // connection, then opens that connection to detections. False when not connected.
  bool SendOpeningSeries(Clock::time_point now = Clock::now());
  // Main thread, every 100 ms to 1 s: takes back what ended connections left unsent, hands
  // the next waiting detections to the link without filling its queue (so a box's own
  // detections are not held up behind the backlog), and writes the log lines: waiting count
  // once a minute, drops, and the end of a catch-up.
  void ForwardingTick(Clock::time_point now);

  CForwardingCounts Counts() const;

 private:
  static bool KeepBacklog();
  // Moves the backlog's overflow into the counts.
  void CollectOverflowLocked();
  void DropLocked(long long count);
  // True when it handed detections to the link.
  bool Pump(std::uint64_t id);
  void ReportDrops();

  mutable std::mutex m_mutex;  // everything but the main thread's own members below
  CForwardBacklog m_backlog;
  std::uint64_t m_openedId = 0;  // the connection whose opening series went out
  long long m_forwarded = 0;
  long long m_dropped = 0;
  long long m_overflowUnlogged = 0;  // dropped by a full backlog
  long long m_downUnlogged = 0;      // dropped while down with the backlog off
  // Main thread only.
  long long m_catchUpSent = 0;
  std::optional<Clock::time_point> m_nextMinuteLine;
};
