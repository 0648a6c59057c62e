#pragma once

#include <string>

// The direct connection to Korvan-Pro: one TCP client link, made and retried by a reader
// thread that hands every received line and every state change to the main window.

// Link states posted with message 1027.
inline constexpr int kDirectAttempt = 1;
inline constexpr int kDirectConnected = 2;
inline constexpr int kDirectNotConnected = 3;

// Time allowed to one connect attempt; not a setting.
inline constexpr int kDirectConnectTimeoutSeconds = 2;

// The main window as the reader thread sees it. Called from the reader thread.
class IDirectConnectionHost {
 public:
  virtual ~IDirectConnectionHost() = default;
  // Message 1027 with the state in wParam.
  virtual void PostDirectStatus(int state) = 0;
  // Message 1026 with a received line, which ends with "\n\r".
  virtual void PostDirectText(std::string line) = 0;
};

// Where the reader thread posts; without one, received lines are dropped.
void SetDirectConnectionHost(IDirectConnectionHost* host);

// Starts the reader thread with these values, unless it runs already.
void StartDirectConnection(const std::string& host, int port, int reconnectSeconds);
// Ends the link and its thread: a connected link is closed, a connecting one stops trying.
// Returns once the thread has ended (at most one connect attempt later).
void StopDirectConnection();
// Sends text + CR LF in one send; false when not connected or nothing was sent.
bool SendDirectCommand(const std::string& text);
bool IsDirectConnected();
// The thread runs and the link is not connected: between attempts or inside one.
bool IsDirectConnecting();
