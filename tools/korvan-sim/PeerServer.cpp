/*
 * Runs the accept-and-serve loop: each client gets a numbered session, and Serve reads batches of
 * lines, logs each one, answers it, and applies --close-after and --stall-after. The counters on
 * the object outlive sessions, so line counts and the garbage cadence run across clients, while
 * linesHere and the pause belong to one connection.
 */
#include "PeerServer.h"

#include <cstdio>
#include <vector>

#include "GarbageAnswer.h"
#include "MonotonicClock.h"
#include "PeerSignals.h"

CPeerServer::CPeerServer(const CKorvanOptions& options, CKorvanPeer& peer, CListener& listener,
                         CReceivedLog& log)
    : m_options(options), m_peer(peer), m_listener(listener), m_log(log) {}

void CPeerServer::Run() {
  for (int client = 1;; ++client) {
    const int fd = m_listener.Accept();
    if (fd < 0) return;
    std::printf("client %d connected\n", client);
    std::fflush(stdout);
    CPeerConnection connection(fd);
    const ESessionEnd end = Serve(connection, client);
    if (end == ESessionEnd::kStopped) return;
    const char* reason = end == ESessionEnd::kClientLeft    ? "client left"
                         : end == ESessionEnd::kClosedAfter ? "closed after --close-after lines"
                                                            : "closed on SIGUSR1";
    std::printf("client %d: connection ended (%s), %lld lines received so far\n", client, reason,
                m_linesReceived);
    std::fflush(stdout);
  }
}

CPeerServer::ESessionEnd CPeerServer::EndOf(EConnectionEvent event) {
  switch (event) {
    case EConnectionEvent::kStopped:
      return ESessionEnd::kStopped;
    case EConnectionEvent::kCloseRequested:
      return ESessionEnd::kClosedOnRequest;
    case EConnectionEvent::kGone:
    case EConnectionEvent::kDone:
      break;
  }
  return ESessionEnd::kClientLeft;
}

std::string CPeerServer::NextAnswer(const std::string& request) {
  // The request counts (a passing is ranked) even when its answer turns to garbage.
  std::string answer = m_peer.Answer(request);
  // The cadence counts answers sent. For example, garbageEvery 3 turns the 3rd, 6th and 9th
  // answers into garbage, each passing GarbageAnswer the next index.
  if (m_options.garbageEvery > 0 && (m_answersSent + 1) % m_options.garbageEvery == 0) {
    answer = GarbageAnswer(m_garbageSent++);
  }
  return answer + (m_options.crlf ? "\r\n" : "\n");
}

EConnectionEvent CPeerServer::PauseReading(int clientNumber, int linesHere) {
  std::printf("client %d: reading paused for %d s after %d lines\n", clientNumber,
              m_options.stallSeconds, linesHere);
  std::fflush(stdout);
  // Widened before the multiply, since a few seconds in nanoseconds exceed the int range.
  const std::int64_t until = MonotonicNs() + std::int64_t{m_options.stallSeconds} * 1'000'000'000;
  switch (WaitForEvents(nullptr, 0, until)) {
    case EWaitResult::kStopped:
      return EConnectionEvent::kStopped;
    case EWaitResult::kCloseRequested:
      return EConnectionEvent::kCloseRequested;
    default:
      break;
  }
  std::printf("client %d: reading again\n", clientNumber);
  std::fflush(stdout);
  return EConnectionEvent::kDone;
}

CPeerServer::ESessionEnd CPeerServer::Serve(CPeerConnection& client, int clientNumber) {
  int linesHere = 0;
  bool paused = false;
  std::vector<std::string> lines;
  for (;;) {
    lines.clear();
    const EConnectionEvent read = client.ReadLines(lines);
    if (read != EConnectionEvent::kDone) {
      // Only a close request closes cleanly here; on a stop or a departed client, the connection's
      // destructor closes the descriptor.
      if (read == EConnectionEvent::kCloseRequested) client.CloseGracefully();
      return EndOf(read);
    }
    for (const std::string& line : lines) {
      // Logged before answering, so the record holds the line even when the send then fails.
      m_log.Write(line);
      ++m_linesReceived;
      ++linesHere;
      if (!m_options.silent) {
        const EConnectionEvent sent = client.Send(NextAnswer(line));
        if (sent != EConnectionEvent::kDone) {
          if (sent == EConnectionEvent::kCloseRequested) client.CloseGracefully();
          return EndOf(sent);
        }
        // Counted only after a full send. In silent mode nothing is counted, so no answer turns to
        // garbage.
        ++m_answersSent;
      }
      // Checked per line, so lines after the limit in the same batch are neither logged nor
      // answered.
      if (m_closeAfterArmed && m_options.closeAfter > 0 && linesHere == m_options.closeAfter) {
        m_closeAfterArmed = false;
        client.CloseGracefully();
        return ESessionEnd::kClosedAfter;
      }
    }
    // Checked once per batch and once per connection, so the pause may start past stallAfter. For
    // example, with stallAfter 10, a batch of 5 lines arriving at 7 pauses at 12.
    if (!paused && m_options.stallAfter > 0 && linesHere >= m_options.stallAfter) {
      paused = true;
      const EConnectionEvent pause = PauseReading(clientNumber, linesHere);
      if (pause != EConnectionEvent::kDone) {
        if (pause == EConnectionEvent::kCloseRequested) client.CloseGracefully();
        return EndOf(pause);
      }
    }
  }
}
