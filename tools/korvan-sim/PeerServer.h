#pragma once

#include <string>

#include "KorvanOptions.h"
#include "KorvanPeer.h"
#include "Listener.h"
#include "PeerConnection.h"
#include "ReceivedLog.h"

// Serves one client after another until a stop is asked for: every request line is recorded,
// then answered (unless silent) with the peer's answer, or with a garbage answer in its turn.
// --close-after ends only the first connection it meets, like a dropped link that the operator
// then restores.
class CPeerServer {
 public:
  CPeerServer(const CKorvanOptions& options, CKorvanPeer& peer, CListener& listener,
              CReceivedLog& log);

  void Run();

  long long LinesReceived() const { return m_linesReceived; }
  long long AnswersSent() const { return m_answersSent; }

 private:
  enum class ESessionEnd { kClientLeft, kClosedAfter, kClosedOnRequest, kStopped };

  ESessionEnd Serve(CPeerConnection& client, int clientNumber);
  // The --stall-after pause: nothing is read; a stop or a close request ends it early.
  EConnectionEvent PauseReading(int clientNumber, int linesHere);
  std::string NextAnswer(const std::string& request);
  static ESessionEnd EndOf(EConnectionEvent event);

  const CKorvanOptions& m_options;
  CKorvanPeer& m_peer;
  CListener& m_listener;
  CReceivedLog& m_log;
  bool m_closeAfterArmed = true;
  long long m_linesReceived = 0;
  long long m_answersSent = 0;
  long long m_garbageSent = 0;
};
