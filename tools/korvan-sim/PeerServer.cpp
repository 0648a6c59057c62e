#include "PeerServer.h"

#include <cstdio>
#include <vector>

#include "GarbageAnswer.h"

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
    const ESessionEnd end = Serve(connection);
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
  if (m_options.garbageEvery > 0 && (m_answersSent + 1) % m_options.garbageEvery == 0) {
    answer = GarbageAnswer(m_garbageSent++);
  }
  return answer + (m_options.crlf ? "\r\n" : "\n");
}

CPeerServer::ESessionEnd CPeerServer::Serve(CPeerConnection& client) {
  int linesHere = 0;
  std::vector<std::string> lines;
  for (;;) {
    lines.clear();
    const EConnectionEvent read = client.ReadLines(lines);
    if (read != EConnectionEvent::kDone) {
      if (read == EConnectionEvent::kCloseRequested) client.CloseGracefully();
      return EndOf(read);
    }
    for (const std::string& line : lines) {
      m_log.Write(line);
      ++m_linesReceived;
      ++linesHere;
      if (!m_options.silent) {
        const EConnectionEvent sent = client.Send(NextAnswer(line));
        if (sent != EConnectionEvent::kDone) {
          if (sent == EConnectionEvent::kCloseRequested) client.CloseGracefully();
          return EndOf(sent);
        }
        ++m_answersSent;
      }
      if (m_closeAfterArmed && m_options.closeAfter > 0 && linesHere == m_options.closeAfter) {
        m_closeAfterArmed = false;
        client.CloseGracefully();
        return ESessionEnd::kClosedAfter;
      }
    }
  }
}
