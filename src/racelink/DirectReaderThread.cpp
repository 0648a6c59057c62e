#include "racelink/DirectLinkState.h"

#include <poll.h>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "racelink/DirectLineReader.h"
#include "racelink/DirectText.h"

namespace {

// What the system may hold of the commands on top of the link's own queue: small, so that
// what waits stays where the link sees it, and a detection is never queued behind minutes of
// catch-up inside the system.
constexpr int kDirectSendBufferBytes = 64 * 1024;

// Sleeps between two attempts; a stop ends the wait.
void WaitBeforeRetry(const CDirectRun& run) {
  pollfd entry{run.wake->Fd(), POLLIN, 0};
  const int ms = run.reconnectSeconds > 0 ? run.reconnectSeconds * 1000 : 0;
  if (poll(&entry, run.wake->IsOpen() ? 1 : 0, ms) > 0) run.wake->Drain();
}

// Tries until connected or stopped; the socket, or null.
std::unique_ptr<CTcpSocket> ConnectWithRetry(CDirectGate& gate, CDirectRun& run) {
  for (;;) {
    if (run.stopped || run.port == 0) return nullptr;
    gate.Post(run, kDirectAttempt);
    CIPv4Address address;
    // The look-up cannot be interrupted; a stop meanwhile leaves this thread to end alone.
    const bool resolved = run.resolver(run.host, address);
    if (run.stopped) return nullptr;
    if (resolved) {
      auto socket = std::make_unique<CTcpSocket>();
      // A race-management program whose cable is pulled ends the link like any loss, instead
      // of taking commands for a quarter of an hour.
      socket->SetKeepAlive(kDeadPeerKeepAlive);
      if (socket->ConnectTo(address, run.port, kDirectConnectTimeoutSeconds * 1000,
                            run.wake->Fd()) == ETcpConnectResult::kConnected) {
        socket->SetSendBuffer(kDirectSendBufferBytes);
        return socket;
      }
      if (run.stopped) return nullptr;
    }
    gate.Post(run, kDirectNotConnected);
    WaitBeforeRetry(run);
  }
}

// Reads lines and sends queued commands until the peer closes, the socket fails or the run
// is stopped.
void Serve(CDirectGate& gate, CDirectRun& run, CDirectChannel& channel) {
  CDirectLineReader reader;
  std::vector<std::string> lines;
  char buffer[4096];
  while (!run.stopped) {
    const CDirectChannel::CWaitPlan plan = channel.PlanWait();
    if (plan.failed) return;
    const CSocketWait ready = channel.Socket().Wait(plan.forWrite, run.wake->Fd(), plan.timeoutMs);
    if (ready.failed || run.stopped) return;
    if (ready.woken) run.wake->Drain();
    if (ready.writable && !channel.OnWritable()) return;
    // A few reads per turn, so that a chatty peer never holds back the commands.
    for (int turn = 0; ready.readable && turn < 16; ++turn) {
      const long received = channel.Socket().ReceiveNow(buffer, sizeof buffer);
      if (received == CTcpSocket::kNothingYet) break;
      if (received <= 0) return;
      lines.clear();
      reader.Feed(buffer, static_cast<std::size_t>(received), lines);
      for (const std::string& line : lines) {
        if (!line.empty()) gate.PostText(run, MakeDirectText(line));
      }
      if (static_cast<std::size_t>(received) < sizeof buffer) break;
    }
    channel.CheckStall();
  }
}

void ServeConnection(CDirectGate& gate, CDirectRun& run, std::unique_ptr<CTcpSocket> socket) {
  std::shared_ptr<CDirectChannel> channel;
  long long droppedWhileDown = 0;
  {
    std::lock_guard lock(gate.mutex);
    if (run.stopped || gate.current.get() != &run) return;  // the socket closes here
    channel = std::make_shared<CDirectChannel>(++gate.lastId, std::move(socket), run.limits,
                                               gate.tally, run.wake);
    run.channel = channel;
    run.connected = true;
    gate.connectedId = channel->Id();
    gate.PostLocked(run, kDirectConnected);
    droppedWhileDown = gate.downEpisode ? gate.downDropped : 0;
    gate.downEpisode = false;
    gate.downDropped = 0;
  }
  if (droppedWhileDown > 0) {
    LogFormat("Internal", 0,
              Tr("## %lld command%s dropped while Korvan-Pro was not connected",
                 "## %lld commande%s abandonnée(s) pendant que Korvan-Pro n'était pas connecté"),
              droppedWhileDown, PluralEnding(droppedWhileDown > 1 ? 2 : 1));
  }
  Serve(gate, run, *channel);
  {
    std::lock_guard lock(gate.mutex);
    // No longer "connecting" either: the main window reads the state when it handles the
    // message, and this thread does not try again.
    run.ending = true;
    run.connected = false;
    run.channel.reset();
    if (gate.connectedId == channel->Id()) gate.connectedId = 0;
    if (run.lastPosted != kDirectNotConnected) gate.PostLocked(run, kDirectNotConnected);
  }
  channel->EndSending();  // already done by a stop
  channel->CloseSocket();
}

}  // namespace

void RunDirectConnection(std::shared_ptr<CDirectGate> gate, std::shared_ptr<CDirectRun> run) {
  std::unique_ptr<CTcpSocket> socket = ConnectWithRetry(*gate, *run);
  if (socket) ServeConnection(*gate, *run, std::move(socket));
  {
    std::lock_guard lock(gate->mutex);
    run->threadRunning = false;
  }
  --gate->threads;
}
