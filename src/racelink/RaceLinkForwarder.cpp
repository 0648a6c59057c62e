/*
 * Each detection line goes either straight into the direct link's queue or into a bounded backlog,
 * which the main thread drains in byte-limited batches. Forward may run on any thread;
 * SendOpeningSeries and ForwardingTick run on the main thread, hold m_mutex only briefly and call
 * the link's queue functions outside it while pumping. m_openedId gates everything: lines reach a
 * connection only once SendOpeningSeries has recorded that connection's id after sending its
 * queries. Counts gathered under the lock are logged later by ReportDrops and by the once-a-minute
 * line.
 */
#include "racelink/RaceLinkForwarder.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "racelink/DirectConnection.h"
#include "racelink/Requests.h"

namespace {

using namespace std::chrono_literals;

// The catch-up keeps at most this much of the backlog in the link's queue, so a detection
// that comes meanwhile is queued behind little.
constexpr std::size_t kCatchUpQueueBytes = 64 * 1024;
// A batch is what one hand-over to QueueDirectCommands carries between lock releases; at most ten
// full batches fit in a tick, so a long backlog drains over several ticks.
constexpr std::size_t kCatchUpBatchLines = 500;
constexpr std::size_t kCatchUpLinesPerTick = 5000;

const char* Plural(long long count) {
  return PluralEnding(count > 1 ? 2 : 1);
}

}  // namespace

bool CRaceLinkForwarder::KeepBacklog() {
  return AppSettings().ForwardBacklog.load() != 0;
}

void CRaceLinkForwarder::CollectOverflowLocked() {
  const long long overflow = m_backlog.TakeOverflow();
  m_dropped += overflow;
  m_overflowUnlogged += overflow;
}

void CRaceLinkForwarder::DropLocked(long long count) {
  m_dropped += count;
  m_downUnlogged += count;
}

void CRaceLinkForwarder::Forward(const CZidResult& result) {
  std::string line = AddZidClockLine(result);
  std::lock_guard lock(m_mutex);
  const std::uint64_t id = DirectConnectionId();
  // Only the connection whose opening series went out takes detections directly; a new connection
  // with a different id falls through to the backlog below.
  if (id != 0 && id == m_openedId) {
    const EDirectPush pushed = QueueDirectCommand(id, line);
    if (pushed == EDirectPush::kQueued) {
      ++m_forwarded;
      return;
    }
    // A peer that reads nothing, with the backlog off: dropped as any command is (the link
    // counts and logs it).
    if (pushed != EDirectPush::kClosed && !KeepBacklog()) {
      SendDirectCommand(line);
      return;
    }
  }
  // A connection waiting for its opening series holds detections back in any case.
  const bool awaitingOpening = id != 0 && id != m_openedId;
  if (awaitingOpening || KeepBacklog()) {
    m_backlog.PushBack(std::move(line));
    CollectOverflowLocked();
  } else {
    DropLocked(1);
  }
}

bool CRaceLinkForwarder::SendOpeningSeries(Clock::time_point now) {
  const std::uint64_t id = DirectConnectionId();
  if (id == 0) return false;
  // The queries go out before m_openedId is set, so a detection arriving meanwhile waits in the
  // backlog and cannot go out ahead of them.
  for (const char* query : kOpeningQueries) SendDirectCommand(query);
  {
    std::lock_guard lock(m_mutex);
    m_openedId = id;
  }
  // Pumps at once what waited for this opening.
  ForwardingTick(now);
  return true;
}

void CRaceLinkForwarder::ForwardingTick(Clock::time_point now) {
  std::vector<std::string> returned = TakeReturnedDirectCommands();
  const std::uint64_t id = DirectConnectionId();
  {
    std::lock_guard lock(m_mutex);
    // They were counted when handed over, but never went out whole.
    m_forwarded -= static_cast<long long>(returned.size());
    if (KeepBacklog()) {
      m_backlog.PushFront(std::move(returned));
      CollectOverflowLocked();
    } else {
      DropLocked(static_cast<long long>(returned.size()));
      // Held for an opening series that never came: that connection is gone.
      if (id == 0) DropLocked(static_cast<long long>(m_backlog.TakeFront(m_backlog.Size()).size()));
    }
  }
  if (Pump(id)) ReportDrops();

  bool pending = false;
  long long waiting = 0;
  {
    std::lock_guard lock(m_mutex);
    waiting = static_cast<long long>(m_backlog.Size());
    pending = waiting > 0 || m_overflowUnlogged > 0 || m_downUnlogged > 0;
  }
  if (!pending) {
    m_nextMinuteLine.reset();
    return;
  }
  // The first pending tick only arms the timer: something pending from t = 0 is first logged at t
  // = 60 s, then every 60 s while anything stays pending.
  if (!m_nextMinuteLine) {
    m_nextMinuteLine = now + 60s;
    return;
  }
  if (now < *m_nextMinuteLine) return;
  m_nextMinuteLine = now + 60s;
  if (waiting > 0) {
    LogFormat("Internal", 0,
              Tr("## %lld detection%s waiting for Korvan-Pro",
                 "## %lld détection%s en attente pour Korvan-Pro"),
              waiting, Plural(waiting));
  }
  ReportDrops();
}

bool CRaceLinkForwarder::Pump(std::uint64_t id) {
  bool handed = false;
  bool caughtUp = false;
  // The loop stops at 5000 lines a tick, on an empty backlog, on a connection that is not the
  // opened one, or once the link's queue holds 64 KiB.
  for (std::size_t total = 0; total < kCatchUpLinesPerTick;) {
    std::vector<std::string> batch;
    {
      std::lock_guard lock(m_mutex);
      if (id == 0 || id != m_openedId || m_backlog.Empty()) break;
      if (DirectQueuedBytes() >= kCatchUpQueueBytes) break;
      batch = m_backlog.TakeFront(kCatchUpBatchLines);
    }
    // Outside the lock: box threads go on forwarding meanwhile.
    const std::size_t queued = QueueDirectCommands(id, batch, kCatchUpQueueBytes);
    std::lock_guard lock(m_mutex);
    m_forwarded += static_cast<long long>(queued);
    m_catchUpSent += static_cast<long long>(queued);
    handed = handed || queued > 0;
    total += queued;
    // A partial hand-over means the queue filled; the unsent tail goes back to the front in its
    // order, and the loop ends.
    if (queued < batch.size()) {
      batch.erase(batch.begin(), batch.begin() + static_cast<long>(queued));
      m_backlog.PushFront(std::move(batch));
      CollectOverflowLocked();
      break;
    }
    caughtUp = m_backlog.Empty();
  }
  // The catch-up line is written only when a fully accepted batch left the backlog empty, with the
  // total sent since the last such line, across ticks.
  if (caughtUp && m_catchUpSent > 0) {
    LogFormat("Internal", 0,
              Tr("+ %lld waiting detection%s sent to Korvan-Pro",
                 "+ Envoi à Korvan-Pro des détections en attente : %lld détection%s"),
              m_catchUpSent, Plural(m_catchUpSent));
    m_catchUpSent = 0;
  }
  return handed;
}

void CRaceLinkForwarder::ReportDrops() {
  long long overflow = 0;
  long long down = 0;
  {
    std::lock_guard lock(m_mutex);
    // The counters are swapped out under the lock and logged after it is released.
    overflow = m_overflowUnlogged;
    down = m_downUnlogged;
    m_overflowUnlogged = 0;
    m_downUnlogged = 0;
  }
  if (overflow > 0) {
    LogFormat("Internal", 0,
              Tr("## Korvan-Pro backlog full (%zu): %lld oldest detection%s dropped",
                 "## File d'attente Korvan-Pro pleine (%zu) : %lld détection%s les plus "
                 "anciennes abandonnées"),
              kForwardBacklogMax, overflow, Plural(overflow));
  }
  if (down > 0) {
    LogFormat("Internal", 0,
              Tr("## %lld detection%s not forwarded: Korvan-Pro was not connected",
                 "## %lld détection%s non transmise(s) : Korvan-Pro n'était pas connecté"),
              down, Plural(down));
  }
}

CForwardingCounts CRaceLinkForwarder::Counts() const {
  std::lock_guard lock(m_mutex);
  CForwardingCounts counts;
  counts.forwarded = m_forwarded;
  counts.waiting = static_cast<long long>(m_backlog.Size());
  counts.dropped = m_dropped;
  return counts;
}
