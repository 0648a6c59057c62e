/*
 * Free functions start, stop and feed the direct link through one CDirectGate reached by Gate().
 * StartDirectConnection makes a CDirectRun and a detached thread running RunDirectConnection.
 * StopDirectConnection unhooks the run from the gate under its mutex; then, outside the lock, it
 * wakes the thread and ends the channel's sending. Senders reach the current channel through
 * CurrentChannel. A command with no channel is counted by DropWhileDown. connectedId and threads
 * are atomics read without the lock.
 */
#include "racelink/DirectConnection.h"

#include <system_error>
#include <thread>

#include "base/Language.h"
#include "base/Log.h"
#include "racelink/DirectLinkState.h"

namespace {

// The link's state lives in a gate shared with the reader threads: a thread that ends after
// the program's static objects are gone still finds it.
const std::shared_ptr<CDirectGate>& Gate() {
  // Created on the first call; each thread holds its own copy of this shared_ptr.
  static const std::shared_ptr<CDirectGate> gate = std::make_shared<CDirectGate>();
  return gate;
}

std::shared_ptr<CDirectChannel> CurrentChannel(std::uint64_t id) {
  CDirectGate& gate = *Gate();
  std::lock_guard lock(gate.mutex);
  if (!gate.current || !gate.current->channel) return nullptr;
  // An id of 0 takes whatever channel is current. Any other id only matches that connection, so a
  // command never reaches a newer connection.
  if (id != 0 && gate.current->channel->Id() != id) return nullptr;
  return gate.current->channel;
}

// A command with no connection to go to: counted, and logged when it begins an episode.
void DropWhileDown() {
  CDirectGate& gate = *Gate();
  bool first = false;
  {
    std::lock_guard lock(gate.mutex);
    ++gate.tally->dropped;
    ++gate.downDropped;
    first = !gate.downEpisode;
    gate.downEpisode = true;
  }
  // Only the first drop of an episode writes a log line; later ones are only counted.
  if (first) {
    LogFormat("Internal", 0, "%s",
              Tr("## Korvan-Pro not connected: commands to it are dropped",
                 "## Korvan-Pro non connecté : les commandes pour lui sont abandonnées"));
  }
}

}  // namespace

void SetDirectConnectionHost(IDirectConnectionHost* host) {
  CDirectGate& gate = *Gate();
  std::lock_guard lock(gate.mutex);
  gate.host = host;
}

void StartDirectConnection(const std::string& host, int port, int reconnectSeconds) {
  const std::shared_ptr<CDirectGate>& gate = Gate();
  std::lock_guard lock(gate->mutex);
  // A stopped run was removed from current, so a leftover thread never blocks a new start.
  if (gate->current && gate->current->threadRunning) return;
  auto run = std::make_shared<CDirectRun>();
  run->host = host;
  run->port = port;
  run->reconnectSeconds = reconnectSeconds;
  // With no resolver set on the gate, ResolveIPv4 is used.
  run->resolver = gate->resolver ? gate->resolver : CDirectResolver(ResolveIPv4);
  run->limits = gate->limits;
  gate->current = run;
  ++gate->threads;
  try {
    // Detached: a stop never waits for it, and it holds what it uses.
    std::thread(RunDirectConnection, gate, run).detach();
  } catch (const std::system_error& error) {
    // The count was raised before the thread was created, so it is lowered again when creation
    // throws.
    --gate->threads;
    gate->current.reset();
    LogFormat("Internal", 0, "### Direct connection thread not started: %s", error.what());
  }
}

void StopDirectConnection() {
  CDirectGate& gate = *Gate();
  std::shared_ptr<CDirectRun> run;
  std::shared_ptr<CDirectChannel> channel;
  {
    std::lock_guard lock(gate.mutex);
    run = gate.current;
    if (!run || !run->threadRunning) return;
    // An attempt under way or an established link ends for the main window now; the run
    // posts nothing more.
    if (run->lastPosted == kDirectAttempt || run->lastPosted == kDirectConnected) {
      // PostLocked posts only while run is current, so this must come before gate.current.reset().
      // A run whose last post was already state 3 posts nothing more.
      gate.PostLocked(*run, kDirectNotConnected);
    }
    run->stopped = true;
    run->connected = false;
    // The channel is moved out so EndSending, which locks the channel and logs, runs after the
    // gate lock is released.
    channel = std::move(run->channel);
    gate.current.reset();
    gate.connectedId = 0;
  }
  run->wake->Signal();
  if (channel) channel->EndSending();
}

bool SendDirectCommand(const std::string& text) {
  if (const std::shared_ptr<CDirectChannel> channel = CurrentChannel(0)) {
    const EDirectPush result = channel->Offer(text, false, true);
    // kClosed means the channel ended between the look-up and the offer, so the command falls
    // through and is counted as dropped while down. Other refusals were already counted by Offer.
    if (result != EDirectPush::kClosed) return result == EDirectPush::kQueued;
  }
  DropWhileDown();
  return false;
}

bool IsDirectConnected() {
  return Gate()->connectedId != 0;
}

bool IsDirectConnecting() {
  CDirectGate& gate = *Gate();
  std::lock_guard lock(gate.mutex);
  const CDirectRun* run = gate.current.get();
  return run && run->threadRunning && !run->connected && !run->ending;
}

std::uint64_t DirectConnectionId() {
  return Gate()->connectedId;
}

EDirectPush QueueDirectCommand(std::uint64_t id, const std::string& text) {
  const std::shared_ptr<CDirectChannel> channel = CurrentChannel(id);
  // These commands are returnable and are never counted as drops.
  return channel ? channel->Offer(text, true, false) : EDirectPush::kClosed;
}

std::size_t QueueDirectCommands(std::uint64_t id, std::span<const std::string> texts,
                                std::size_t maxQueuedBytes) {
  const std::shared_ptr<CDirectChannel> channel = CurrentChannel(id);
  return channel ? channel->OfferBatch(texts, maxQueuedBytes) : 0;
}

std::vector<std::string> TakeReturnedDirectCommands() {
  return Gate()->tally->TakeReturned();
}

std::size_t DirectQueuedBytes() {
  const std::shared_ptr<CDirectChannel> channel = CurrentChannel(0);
  return channel ? channel->QueuedBytes() : 0;
}

CDirectCommandCounts DirectCommandCounts() {
  const CDirectTally& tally = *Gate()->tally;
  return {tally.sent.load(), tally.dropped.load()};
}

int DirectReaderThreads() {
  return Gate()->threads;
}

void SetDirectSendLimits(const CDirectSendLimits& limits) {
  CDirectGate& gate = *Gate();
  std::lock_guard lock(gate.mutex);
  gate.limits = limits;
}

void SetDirectResolver(CDirectResolver resolver) {
  CDirectGate& gate = *Gate();
  std::lock_guard lock(gate.mutex);
  gate.resolver = std::move(resolver);
}
