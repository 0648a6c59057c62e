/*
 * Serves the simulated detections to one client after another. Run accepts each client and hands
 * it to Serve, which paces lines on a schedule tied to the session's start, builds them through
 * NextLine and TakeLine, and writes them with Deliver. A line that was built but not delivered
 * stays in m_pending, so the next client receives it first. The no-CR flood, the mid-line reset
 * and the close after closeAfter lines are all gated by m_faultArmed, which is cleared when one of
 * them strikes. ClientEnded checks StopRequested to tell a stop apart from a client that left.
 */
#include "SimServer.h"

#include <algorithm>
#include <cstdio>

#include "Clock.h"
#include "DetectionLine.h"
#include "MalformedLine.h"
#include "MomentText.h"
#include "StopSignals.h"

CSimServer::CSimServer(const CSimOptions& options, CDetectionSource& source,
                       CListenSocket& listener, CSendLog& log)
    : m_options(options),
      m_source(source),
      m_listener(listener),
      m_log(log),
      m_random(options.seed) {}

bool CSimServer::Run() {
  // Each pass accepts one client, and accepting goes on while a line is pending or detections
  // remain, so a client that leaves early is followed by the next.
  for (int client = 1; m_pending || HasMoreDetections(); ++client) {
    const int fd = m_listener.Accept();
    // A negative descriptor from Accept makes Run return false, the same result as a stop.
    if (fd < 0) return false;
    std::printf("client %d connected\n", client);
    std::fflush(stdout);
    CClientConnection connection(fd);
    const ESessionEnd end = Serve(connection);
    std::printf("client %d: connection ended, %lld lines sent so far\n", client,
                static_cast<long long>(m_linesSent));
    std::fflush(stdout);
    // kClientGone falls through to the next accept, and only kFinished returns true.
    if (end == ESessionEnd::kStopped) return false;
    if (end == ESessionEnd::kFinished) return true;
  }
  return true;
}

bool CSimServer::HasMoreDetections() const {
  // count caps detections taken from the source, not lines: with count 10 and perLine 3, the lines
  // carry 3, 3, 3 and 1.
  return m_source.HasMore() && (m_options.count == 0 || m_taken < m_options.count);
}

CSimServer::CLine CSimServer::TakeLine(int detections) {
  std::vector<CSimDetection> taken;
  while (static_cast<int>(taken.size()) < detections && HasMoreDetections()) {
    taken.push_back(m_source.Next());
    ++m_taken;
  }
  return {DetectionLine(taken, m_options.timingPoint), static_cast<int>(taken.size()), false};
}

CSimServer::CLine CSimServer::NextLine() {
  // The burst is the first line of the whole run, not of each session, and it packs burst
  // detections into that one line.
  if (!m_burstDone && m_options.burst > 0) {
    m_burstDone = true;
    CLine burst = TakeLine(m_options.burst);
    burst.burst = true;
    return burst;
  }
  const std::int64_t number = m_linesSent + 1;
  if (m_options.malformedEvery > 0 && number % m_options.malformedEvery == 0) {
    return {MalformedLine(m_malformedSent++, FormatMoment(RealtimeNs(), m_options.momentDate),
                          m_options.timingPoint),
            0, false};
  }
  return TakeLine(m_options.perLine);
}

CSimServer::ESessionEnd CSimServer::ClientEnded() const {
  return StopRequested() ? ESessionEnd::kStopped : ESessionEnd::kClientGone;
}

bool CSimServer::Deliver(CClientConnection& client, const CLine& line) {
  // Only the sent bytes get the terminator; the log receives the bare text.
  const std::string terminated = line.text + (m_options.crlf ? "\r\n" : "\r");
  if (!client.Send(terminated, m_options.splitPackets, m_random)) return false;
  // The line is logged and counted only after a successful send, so a failed line stays pending
  // and is neither logged nor counted.
  m_log.Write(line.text);
  ++m_linesSent;
  m_detectionsSent += line.detections;
  return true;
}

CSimServer::ESessionEnd CSimServer::SendNoCrBytes(CClientConnection& client) {
  // Looks like the start of a detection array that never ends.
  std::string chunk = "[{\"Chip\":";
  while (chunk.size() < 65536) chunk += "0123456789";
  // noCrBytes goes out as prefixes of the prebuilt chunk of at most 65536 bytes each; 150000 bytes
  // are sent as 65536, 65536 and 18928.
  std::int64_t left = m_options.noCrBytes;
  while (left > 0) {
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, 65536));
    if (!client.Send(chunk.substr(0, size), false, m_random)) return ClientEnded();
    left -= static_cast<std::int64_t>(size);
  }
  // The fault is disarmed only after every byte went out, so if the client leaves earlier, the
  // next client gets the flood too.
  m_faultArmed = false;
  client.CloseGracefully();
  return ClientEnded();
}

CSimServer::ESessionEnd CSimServer::Serve(CClientConnection& client) {
  if (m_options.silent) {
    // Silent mode sends nothing and waits with deadline -1 until the client goes or a stop comes.
    client.WaitUntil(-1);
    return ClientEnded();
  }
  if (m_faultArmed && m_options.noCrBytes > 0) return SendNoCrBytes(client);

  int linesHere = 0;
  std::int64_t start = MonotonicNs();
  std::int64_t paced = 0;  // detections sent on this session's schedule
  for (;;) {
    if (!m_pending && !HasMoreDetections()) {
      client.CloseGracefully();
      return ESessionEnd::kFinished;
    }
    // The due time is absolute: with rate 10 and 25 detections paced, it is start + 2.5 s, so a
    // late send shortens the next gap. Rate 0 gives due 0, already past.
    const std::int64_t due =
        m_options.rate > 0
            ? start + static_cast<std::int64_t>(static_cast<double>(paced) * 1e9 / m_options.rate)
            : 0;
    if (!client.WaitUntil(due)) return ClientEnded();
    // A line left over from an earlier session is sent before a new one is built.
    if (!m_pending) m_pending = NextLine();

    // The reset comes after closeAfter full lines of this session, or at the first line when
    // closeAfter is 0.
    if (m_faultArmed && m_options.resetMidLine && linesHere == m_options.closeAfter) {
      m_faultArmed = false;
      const std::string& text = m_pending->text;
      // At least one byte is sent, half the line rounded down; the line stays pending, so the next
      // client gets it whole.
      if (client.Send(text.substr(0, std::max<std::size_t>(1, text.size() / 2)), false, m_random)) {
        client.Reset();
      }
      return ClientEnded();
    }

    if (!Deliver(client, *m_pending)) return ClientEnded();
    if (m_pending->burst) {
      // The burst is off the schedule: pacing starts after it.
      start = MonotonicNs();
      paced = 0;
    } else {
      // A malformed line adds 0 here, so it does not push back the next line's due time.
      paced += m_pending->detections;
    }
    m_pending.reset();
    ++linesHere;
    // resetMidLine is excluded here because that case was handled before delivery, and closeAfter
    // 0 never closes.
    if (m_faultArmed && m_options.closeAfter > 0 && !m_options.resetMidLine &&
        linesHere == m_options.closeAfter) {
      m_faultArmed = false;
      client.CloseGracefully();
      return ClientEnded();
    }
  }
}
