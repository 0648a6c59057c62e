#include "boxes/BoxThread.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "base/Alert.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/IpicoBox.h"
#include "boxes/TSenseProtocol.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectChecks = 6;
constexpr auto kConnectPause = std::chrono::milliseconds(500);
constexpr int kWaitReadableMs = 5;
constexpr int kStateChanged = 0;
constexpr int kConnectionLost = 1;

uint32_t MillisecondTick() {
  const auto now = Clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string MakeLogLabel(int boxNumber, const std::string& linkLabel) {
  if (IsFrenchLanguage()) {
    return FormatText("[%d] Boîtier %d %s", static_cast<int>(gettid()), boxNumber,
                      linkLabel.c_str());
  }
  return FormatText("Box %d %s", boxNumber, linkLabel.c_str());
}

// Tries to connect for "GBoxReconnectSeconds". True once connected; false when the thread
// is to end: stopped, or the connect window is over.
bool ConnectPhase(CIpicoBox& box, IBoxThreadHost& host, const std::string& logLabel) {
  const int seconds = AppSettings().GBoxReconnectSeconds;
  LogFormat("Box", 0,
            Tr("+ %s : Attempt to connect during %d seconds",
               "+ %s : Tentative de connexion automatique pendant %d secondes"),
            logLabel.c_str(), seconds);
  box.SetConnecting(true);
  const Clock::time_point start = Clock::now();
  std::string failure;
  while (!ConnectBox(box, &failure)) {
    // An attempt cut short by a stop is no connection failure to alert about.
    if (!failure.empty() && !box.IsStopRequested()) Alert(failure, nullptr);
    for (int check = 0; check < kConnectChecks; ++check) {
      if (box.IsStopRequested()) {
        box.SetConnecting(false);
        LogFormat("Box", 0,
                  Tr("+ %s : Thread stopped. Could not connect",
                     "+ %s : Arrêt thread. Erreur de connexion"),
                  logLabel.c_str());
        return false;
      }
      host.PostBoxState(box.BoxNumber(), kStateChanged);
      box.SleepUnlessStopped(kConnectPause);
    }
    if (Clock::now() - start > std::chrono::seconds(seconds)) {
      box.SetConnecting(false);
      host.PostBoxState(box.BoxNumber(), kStateChanged);
      return false;
    }
  }
  LogFormat("Box", 0, Tr("+ %s : Connection successful", "+ %s : Connexion effectuée avec succès"),
            logLabel.c_str());
  host.PostBoxState(box.BoxNumber(), kStateChanged);
  host.PostSound(kSoundBoxConnected);
  box.SetConnecting(false);
  return true;
}

int ReadAvailable(CIpicoBox& box, const std::string& logLabel, std::string& line) {
  try {
    return box.ReadLine(line);
  } catch (const std::exception&) {
    LogFormat("Box", 0, "+ %s : Exception caught in ReadAvailable", logLabel.c_str());
    return -1;
  }
}

void ReportLinkEnded(CIpicoBox& box, IBoxThreadHost& host, const std::string& logLabel) {
  if (box.IsDisconnectRequested()) {
    host.PostBoxState(box.BoxNumber(), kStateChanged);
    LogFormat("Box", 0, Tr("+ %s : Disconnection requested", "+ %s : Déconnexion demandée"),
              logLabel.c_str());
  } else {
    host.PostBoxState(box.BoxNumber(), kConnectionLost);
    Alert(FormatText(Tr("## %s : Box reception failed", "## %s : Erreur de réception boîtier"),
                     logLabel.c_str()),
          nullptr);
  }
}

void ReadLoop(CIpicoBox& box, IBoxThreadHost& host, const std::string& logLabel,
              const std::string& linkLabel) {
  LogFormat(
      "Box", 80,
      Tr("+ %s : Starting thread - check-ms: %dms", "+ %s : Démarrage thread - check-ms: %dms"),
      logLabel.c_str(), AppSettings().GTSenseReadMsDelta.load());
  box.Cache().Clear();
  // A new sink per thread start: its counters start at zero.
  const std::unique_ptr<IBoxLineSink> sink =
      host.MakeLineSink(box.PendingQueue(), box.Cache(), logLabel, linkLabel);
  // Stop requested is left as it is: a stop asked while the link was connecting must still
  // end the thread here.
  const CTSensePendingQueue& queue = box.PendingQueue();
  while (!box.IsStopRequested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(AppSettings().GTSenseReadMsDelta));
    std::string line;
    if (const CTSenseDetection* head = queue.Front()) {
      line = std::string(kBufferedDetection) + " " + head->Describe();
    } else {
      if (box.WaitReadable(kWaitReadableMs) == 0) continue;
      if (ReadAvailable(box, logLabel, line) <= 0) {
        ReportLinkEnded(box, host, logLabel);
        break;
      }
    }
    // Served just before the line is handled: a line read after the request never meets an
    // entry from before it.
    if (box.TakeCacheClearRequest()) box.Cache().Clear();
    if (sink) sink->HandleLine(line, MillisecondTick());
  }
}

// The connect command's one attempt; true once connected and let through the read gate.
bool OneAttempt(CIpicoBox& box, IBoxThreadHost& host) {
  box.SetConnecting(true);
  std::string failure;
  const bool connected = ConnectBox(box, &failure);
  box.SetConnecting(false);
  host.PostConnectAttempt(box.BoxNumber(), connected, std::move(failure));
  return connected && box.WaitAtReadGate();
}

void BoxThreadBody(CIpicoBox& box, IBoxThreadHost& host, EBoxThreadStart start) {
  const int boxNumber = box.BoxNumber();
  // A thread that gets the processor only after its stop was asked must not connect again.
  if (!box.IsStopRequested()) {
    const std::string linkLabel = box.GetLabel();
    const std::string logLabel = MakeLogLabel(boxNumber, linkLabel);
    const bool reading = start == EBoxThreadStart::kOneAttempt
                             ? OneAttempt(box, host)
                             : box.IsConnected() || ConnectPhase(box, host, logLabel);
    if (!reading && box.IsConnected()) {
      box.Close();  // stopped at the read gate: connected, never read
    } else if (reading) {
      ReadLoop(box, host, logLabel, linkLabel);
      box.Close();
      LogFormat("Box", 80, Tr("+ %s : Thread stopped", "+ %s : Arrêt thread"), logLabel.c_str());
      LogFormat("Box", 80,
                Tr("+ %s : Clear detections cache", "+ %s : Effacement du cache des détections"),
                logLabel.c_str());
      box.Cache().Clear();
    }
  }
  box.SetThreadRunning(false);
  host.PostBoxThreadEnded(boxNumber);
}

}  // namespace

bool StartBoxThread(CIpicoBox& box, IBoxThreadHost& host, EBoxThreadStart start) {
  std::thread& thread = box.Thread();
  if (box.IsThreadRunning()) return false;  // two threads would read one link
  if (thread.joinable()) thread.join();     // ended already: the join returns at once
  box.SetStopRequested(false);
  box.CloseReadGate();
  // Set before the thread exists, so that a stop asked at once still sees it running.
  box.SetThreadRunning(true);
  try {
    thread = std::thread(BoxThreadBody, std::ref(box), std::ref(host), start);
  } catch (const std::system_error& error) {
    box.SetThreadRunning(false);
    LogFormat("Box", 0, "## Box %d : the box thread cannot be started: %s", box.BoxNumber(),
              error.what());
    return false;
  }
  return true;
}

void RequestBoxThreadStop(CIpicoBox& box) {
  box.SetStopRequested(true);
  if (box.IsConnected()) box.RequestDisconnect();
}

void LetBoxThreadRead(CIpicoBox& box) {
  box.OpenReadGate();
}

void ReapBoxThread(CIpicoBox& box) {
  std::thread& thread = box.Thread();
  if (!box.IsThreadRunning() && thread.joinable()) thread.join();
}

bool ConnectBox(CIpicoBox& box, std::string* failureText) {
  if (!box.Link().HasPort()) return false;
  const std::string boxText = box.GetBoxText();
  std::string error;
  const bool connected = box.Connect(error);
  std::string name;
  std::string host;
  int port = 0;
  box.Link().GetParameters(name, host, port);
  if (connected) {
    LogFormat("Box", 20,
              Tr("+ Box %d initialized on %s:%d. Detector Id. %s",
                 "+ Boîtier %d initialisé sur %s:%d. Id. Détecteur %s"),
              box.BoxNumber(), host.c_str(), port, name.c_str());
    return true;
  }
  std::string alert = FormatText(Tr("## %s : Cannot connect on %s:%d. DetectorId %s : %s",
                                    "## %s : Erreur de connexion sur %s:%d. Id. Détecteur %s : %s"),
                                 boxText.c_str(), host.c_str(), port, name.c_str(), error.c_str());
  if (failureText) {
    *failureText = std::move(alert);
  } else {
    Alert(alert, nullptr);
  }
  return false;
}
