/*
 * Offer and OfferBatch queue commands under m_mutex, and when the queue was empty they send at
 * once on the caller's thread. Whatever the socket leaves waits for the connection's thread, which
 * calls PlanWait, OnWritable and CheckStall. Each change found under the lock is gathered in a
 * CNews and logged by Report only after the lock is released. A trouble episode begins with the
 * first refused command or a stall seen by CheckStall, and it ends when a flush empties the queue
 * or EndSending runs. After EndSending, m_closed makes every offer return kClosed or 0.
 */
#include "racelink/DirectChannel.h"

#include <algorithm>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"

namespace {

// Maps a count to 0, 1 or 2 for PluralEnding: 5 gives 2.
int Plural(long long count) {
  return count > 1 ? 2 : static_cast<int>(count);
}

}  // namespace

CDirectChannel::CDirectChannel(std::uint64_t id, std::unique_ptr<CTcpSocket> socket,
                               CDirectSendLimits limits, std::shared_ptr<CDirectTally> tally,
                               std::shared_ptr<CWakeFd> wake)
    : m_id(id),
      m_limits(limits),
      m_tally(std::move(tally)),
      m_wake(std::move(wake)),
      m_socket(std::move(socket)),
      m_queue(limits) {}

EDirectPush CDirectChannel::Offer(std::string_view command, bool returnable, bool countDrop) {
  CNews news;
  EDirectPush result = EDirectPush::kClosed;
  {
    std::lock_guard lock(m_mutex);
    // A closed channel refuses without counting; SendDirectCommand then counts the command through
    // its own drop path.
    if (m_closed) return EDirectPush::kClosed;
    const Clock::time_point now = Clock::now();
    // When lines already wait, PlanWait has forWrite set and the connection's thread sends them,
    // so only an offer to an empty queue flushes here.
    const bool wasEmpty = m_queue.Empty();
    result = m_queue.Push(command, returnable, now);
    if (result == EDirectPush::kQueued) {
      // Most commands leave here, without waking the connection's thread.
      if (wasEmpty) FlushLocked(now, news);
      // The thread is woken only when the immediate flush left bytes, so it plans a wait for
      // writability.
      if (wasEmpty && !m_queue.Empty()) m_wake->Signal();
    } else {
      // kFull or kStalled: only the first refusal of an episode is logged. Without countDrop the
      // caller keeps the command, so nothing is counted.
      BeginTroubleLocked(result, news);
      if (countDrop) {
        ++m_troubleDropped;
        ++m_tally->dropped;
      }
    }
  }
  Report(news);
  return result;
}

std::size_t CDirectChannel::OfferBatch(std::span<const std::string> commands,
                                       std::size_t maxQueuedBytes) {
  CNews news;
  std::size_t queued = 0;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return 0;
    const Clock::time_point now = Clock::now();
    const bool wasEmpty = m_queue.Empty();
    for (const std::string& command : commands) {
      // The +2 is the CR LF that Push adds. With 90 bytes queued and a limit of 100, a 9-byte
      // command needs 101 and stops the batch; later commands are not tried, which keeps them in
      // order.
      if (m_queue.QueuedBytes() + command.size() + 2 > maxQueuedBytes) break;
      const EDirectPush result = m_queue.Push(command, true, now);
      if (result != EDirectPush::kQueued) {
        // A refusal from the queue's own limits starts an episode but is not counted as a drop.
        BeginTroubleLocked(result, news);
        break;
      }
      ++queued;
    }
    // One flush after the whole batch, under the same rule as in Offer.
    if (wasEmpty && !m_queue.Empty()) {
      FlushLocked(now, news);
      if (!m_queue.Empty()) m_wake->Signal();
    }
  }
  Report(news);
  return queued;
}

std::size_t CDirectChannel::QueuedBytes() {
  std::lock_guard lock(m_mutex);
  return m_queue.QueuedBytes();
}

void CDirectChannel::EndSending() {
  CNews news;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    m_closed = true;
    // The peer learns at once, and the connection's thread wakes even without its event.
    m_socket->Shutdown();
    // Leftover lines split into lost ones, which are counted, and returnable ones, which go back
    // through the tally.
    CDirectLeftover left = m_queue.Discard();
    m_tally->dropped += static_cast<long long>(left.dropped);
    news.unsent = static_cast<long long>(left.dropped);
    m_tally->Return(std::move(left.returned));
    // Ending the connection closes an open episode, so its drop count is logged.
    if (m_trouble) EndTroubleLocked(news);
  }
  Report(news);
}

CDirectChannel::CWaitPlan CDirectChannel::PlanWait() {
  std::lock_guard lock(m_mutex);
  CWaitPlan plan;
  plan.failed = m_failed;
  if (m_closed || m_failed) return plan;
  const Clock::time_point now = Clock::now();
  plan.forWrite = !m_queue.Empty();
  if (const auto deadline = m_queue.StallDeadline(now)) {
    // Rounded up so the wait does not wake just before the deadline: 2.3 ms left gives 3, then it
    // is clamped to 0 to 60000.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
    plan.timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60000));
  }
  return plan;
}

bool CDirectChannel::OnWritable() {
  CNews news;
  bool ok = true;
  {
    std::lock_guard lock(m_mutex);
    // After EndSending a writable event sends nothing and reports success.
    if (!m_closed) ok = FlushLocked(Clock::now(), news);
  }
  Report(news);
  return ok;
}

void CDirectChannel::CheckStall() {
  CNews news;
  {
    std::lock_guard lock(m_mutex);
    if (!m_closed && !m_trouble && m_queue.Stalled(Clock::now())) {
      BeginTroubleLocked(EDirectPush::kStalled, news);
    }
  }
  Report(news);
}

// Sends happen under m_mutex, so closing under it cannot interleave with a send in FlushLocked.
void CDirectChannel::CloseSocket() {
  std::lock_guard lock(m_mutex);
  m_socket->Close();
}

// Once a send has failed, no further write is tried. Lines fully taken before a failure are still
// added to sent.
bool CDirectChannel::FlushLocked(Clock::time_point now, CNews& news) {
  if (m_failed) return false;
  const CDirectFlush done = m_queue.Flush(
      [this](const char* bytes, std::size_t length) { return m_socket->SendNow(bytes, length); },
      now);
  m_tally->sent += static_cast<long long>(done.linesSent);
  if (done.failed) {
    m_failed = true;
    m_wake->Signal();  // the connection's thread ends the link
  }
  // An episode ends only when a flush leaves the queue empty.
  if (m_trouble && m_queue.Empty()) EndTroubleLocked(news);
  return !m_failed;
}

void CDirectChannel::BeginTroubleLocked(EDirectPush reason, CNews& news) {
  if (m_trouble) return;
  m_trouble = true;
  m_troubleDropped = 0;
  news.began = true;
  news.reason = reason;
  // This snapshot of the queued bytes is what the log line reports.
  news.queuedBytes = m_queue.QueuedBytes();
}

void CDirectChannel::EndTroubleLocked(CNews& news) {
  m_trouble = false;
  news.ended = true;
  news.endedDropped = m_troubleDropped;
  m_troubleDropped = 0;
}

void CDirectChannel::Report(const CNews& news) const {
  if (news.began && news.reason == EDirectPush::kStalled) {
    // The stall bound is rounded up to whole seconds: 10000 ms gives 10, 1500 ms gives 2.
    const long long seconds = (m_limits.stallBound.count() + 999) / 1000;
    LogFormat("Internal", 0,
              Tr("## Korvan-Pro has read nothing for %lld s: further commands are dropped until "
                 "it reads again",
                 "## Korvan-Pro ne lit plus rien depuis %lld s : les commandes suivantes sont "
                 "abandonnées jusqu'à ce qu'il lise de nouveau"),
              seconds);
  } else if (news.began) {
    LogFormat("Internal", 0,
              Tr("## Commands to Korvan-Pro pile up (%zu bytes waiting): further commands are "
                 "dropped",
                 "## Les commandes pour Korvan-Pro s'accumulent (%zu octets en attente) : les "
                 "suivantes sont abandonnées"),
              news.queuedBytes);
  }
  if (news.ended) {
    LogFormat("Internal", 0,
              Tr("## Korvan-Pro has taken its waiting commands: %lld command%s dropped meanwhile",
                 "## Korvan-Pro a pris ses commandes en attente ; abandon entre-temps : %lld "
                 "commande%s"),
              news.endedDropped, PluralEnding(Plural(news.endedDropped)));
  }
  // This counts only lost lines; returned ones are not included.
  if (news.unsent > 0) {
    LogFormat("Internal", 0,
              Tr("## Connection to Korvan-Pro ended with %lld command%s not sent",
                 "## Fin de connexion à Korvan-Pro ; non envoyé : %lld commande%s"),
              news.unsent, PluralEnding(Plural(news.unsent)));
  }
}
