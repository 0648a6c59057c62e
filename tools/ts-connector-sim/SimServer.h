#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ClientConnection.h"
#include "DetectionSource.h"
#include "ListenSocket.h"
#include "SendLog.h"
#include "SimOptions.h"

// Serves one client after another until every detection was delivered or a stop was asked
// for. Lines go out on an absolute schedule from the monotonic clock: a session's n-th
// detection is due n / rate seconds after the session began, so a slow send is caught up and
// never stretches the run. A line that could not be delivered goes to the next client.
class CSimServer {
 public:
  CSimServer(const CSimOptions& options, CDetectionSource& source, CListenSocket& listener,
             CSendLog& log);

  // True when everything was delivered, false when stopped first.
  bool Run();

  std::int64_t DetectionsSent() const { return m_detectionsSent; }
  std::int64_t LinesSent() const { return m_linesSent; }

 private:
  enum class ESessionEnd { kFinished, kClientGone, kStopped };

  struct CLine {
    std::string text;  // without its terminator
    int detections = 0;
    bool burst = false;
  };

  ESessionEnd Serve(CClientConnection& client);
  ESessionEnd SendNoCrBytes(CClientConnection& client);
  ESessionEnd ClientEnded() const;
  bool HasMoreDetections() const;
  CLine TakeLine(int detections);
  CLine NextLine();
  bool Deliver(CClientConnection& client, const CLine& line);

  const CSimOptions& m_options;
  CDetectionSource& m_source;
  CListenSocket& m_listener;
  CSendLog& m_log;
  std::mt19937 m_random;
  std::optional<CLine> m_pending;  // built, not yet delivered
  bool m_faultArmed = true;        // connection-ending faults strike once
  bool m_burstDone = false;
  std::int64_t m_taken = 0;
  std::int64_t m_detectionsSent = 0;
  std::int64_t m_linesSent = 0;
  long long m_malformedSent = 0;
};
