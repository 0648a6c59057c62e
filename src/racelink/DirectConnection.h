#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/TcpSocket.h"
#include "racelink/DirectOutputQueue.h"

// The direct connection to Korvan-Pro: one TCP client link, made and retried by a reader
// thread that hands every received line and every state change to the main window. Commands
// leave whole or not at all, and no sender ever waits for the peer.

// Link states posted with message 1027.
inline constexpr int kDirectAttempt = 1;
inline constexpr int kDirectConnected = 2;
inline constexpr int kDirectNotConnected = 3;

// Time allowed to one connect attempt; not a setting.
inline constexpr int kDirectConnectTimeoutSeconds = 2;

// The main window as the reader thread sees it. Called from the reader thread, and from the
// thread that stops the link, while the link holds its lock: an implementation only queues a
// message and never calls back into the link.
class IDirectConnectionHost {
 public:
  virtual ~IDirectConnectionHost() = default;
  // Message 1027 with the state in wParam.
  virtual void PostDirectStatus(int state) = 0;
  // Message 1026 with a received line, which ends with "\n\r".
  virtual void PostDirectText(std::string line) = 0;
};

// Where the reader thread posts; without one, received lines are dropped. Once a call with
// nullptr has returned, no post is under way and none will come to the previous host.
void SetDirectConnectionHost(IDirectConnectionHost* host);

// Starts the reader thread with these values, unless it runs already. A thread left over from
// an earlier stop (still stuck in a name look-up) does not count: it ends on its own, silent.
void StartDirectConnection(const std::string& host, int port, int reconnectSeconds);
// Ends the link at once and never waits: a connected link posts state 3 and its socket is
// closed by its thread; a link inside an attempt posts state 3; a connecting one stops
// trying. Nothing of that run is posted afterwards. Commands still queued are counted as
// dropped (returnable ones go back, see TakeReturnedDirectCommands).
void StopDirectConnection();
// Queues text + CR LF on the current connection, from any thread, without waiting. False when
// it is not connected, or when the peer has read nothing for the stall bound, or the queue is
// full: the command is then dropped whole and counted, with one log line per episode.
bool SendDirectCommand(const std::string& text);
bool IsDirectConnected();
// The thread runs and the link is not connected: between attempts or inside one.
bool IsDirectConnecting();

// A number for the established connection, new for each connection; 0 while none.
std::uint64_t DirectConnectionId();
// For a sender that keeps what the link refuses (the detection forwarder): queues one command
// on connection id only, never counting a refusal as a drop. A queued command that the end of
// the connection leaves unsent is handed back by TakeReturnedDirectCommands.
EDirectPush QueueDirectCommand(std::uint64_t id, const std::string& text);
// The same for commands in order, as long as the queue stays under maxQueuedBytes: how many
// were queued.
std::size_t QueueDirectCommands(std::uint64_t id, std::span<const std::string> texts,
                                std::size_t maxQueuedBytes);
// Returnable commands (without CR LF) that connections ended before sending whole, oldest
// first; each is handed back once.
std::vector<std::string> TakeReturnedDirectCommands();
// Bytes waiting on the current connection.
std::size_t DirectQueuedBytes();

// Whole-run counts, for the exit summary.
struct CDirectCommandCounts {
  long long sent = 0;     // commands the socket took whole
  long long dropped = 0;  // commands lost whole (link down, peer not reading, link ended)
};
CDirectCommandCounts DirectCommandCounts();

// Reader threads alive, current or left over from a stop.
int DirectReaderThreads();

// The limits of the output queue, for connections started afterwards.
void SetDirectSendLimits(const CDirectSendLimits& limits);
// The host-name look-up of connections started afterwards; an empty function restores the
// system's. Tests use it to stand for a name server that never answers.
using CDirectResolver = std::function<bool(const std::string& host, CIPv4Address& address)>;
void SetDirectResolver(CDirectResolver resolver);
