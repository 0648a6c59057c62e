#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/TcpSocket.h"
#include "platform/WakeFd.h"
#include "racelink/DirectOutputQueue.h"
#include "racelink/DirectTally.h"

// One established connection to the race-management program: its socket and the commands
// waiting for it. Any thread may offer commands; an offer never blocks: the first command of
// an empty queue is handed to the socket at once, and the connection's own thread sends the
// rest as the peer reads. Troubles (a peer that stops reading, a queue that fills) are logged
// once when they begin and once, with the count of commands dropped, when the queue is empty
// again or the connection ends.
class CDirectChannel {
 public:
  CDirectChannel(std::uint64_t id, std::unique_ptr<CTcpSocket> socket, CDirectSendLimits limits,
                 std::shared_ptr<CDirectTally> tally, std::shared_ptr<CWakeFd> wake);
  CDirectChannel(const CDirectChannel&) = delete;
  CDirectChannel& operator=(const CDirectChannel&) = delete;

  std::uint64_t Id() const { return m_id; }

  // Any thread. A command refused while countDrop is set is dropped and counted; otherwise
  // the caller keeps it. A returnable command that the connection's end leaves unsent goes
  // back to the tally instead of being lost.
  EDirectPush Offer(std::string_view command, bool returnable, bool countDrop);
  // Any thread: returnable commands in order, as long as each fits under maxQueuedBytes and
  // is accepted; how many were queued.
  std::size_t OfferBatch(std::span<const std::string> commands, std::size_t maxQueuedBytes);
  std::size_t QueuedBytes();
  // Any thread: no command is taken any more; those left are counted or returned. The socket
  // stays open for the connection's thread, which closes it.
  void EndSending();

  // The connection's thread only.
  struct CWaitPlan {
    bool failed = false;  // a send failed: the link ends
    bool forWrite = false;
    int timeoutMs = -1;
  };
  const CTcpSocket& Socket() const { return *m_socket; }
  CWaitPlan PlanWait();
  // The socket is writable: send what it takes. False when the connection failed.
  bool OnWritable();
  // A stall that has just passed its bound begins a trouble episode.
  void CheckStall();
  void CloseSocket();

 private:
  using Clock = std::chrono::steady_clock;
  // What a locked step found that must be logged once the lock is released.
  struct CNews {
    bool began = false;
    EDirectPush reason = EDirectPush::kQueued;
    std::size_t queuedBytes = 0;
    bool ended = false;
    long long endedDropped = 0;
    long long unsent = 0;
  };
  bool FlushLocked(Clock::time_point now, CNews& news);
  void BeginTroubleLocked(EDirectPush reason, CNews& news);
  void EndTroubleLocked(CNews& news);
  void Report(const CNews& news) const;

  const std::uint64_t m_id;
  const CDirectSendLimits m_limits;
  const std::shared_ptr<CDirectTally> m_tally;
  const std::shared_ptr<CWakeFd> m_wake;
  std::mutex m_mutex;  // everything below, and every send on the socket
  std::unique_ptr<CTcpSocket> m_socket;
  CDirectOutputQueue m_queue;
  bool m_closed = false;
  bool m_failed = false;
  bool m_trouble = false;
  long long m_troubleDropped = 0;
};
