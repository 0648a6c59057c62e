/*
 * Keeps the box link and, with --direct, the race-management link retrying for the whole run. It
 * does this by answering the controller's state signals and logging each change at level 0. For
 * the box, a thread end either announces the controller's own restart, reports that no retry is
 * configured, or arms a single-shot timer that calls BoxMenuConnect again. For the direct link,
 * connection and loss are reported once each; when the loss has turned the controller's toggle
 * off, a single-shot timer switches the link off and on again. Every handler does nothing while
 * the controller is exiting.
 */
#include "app/HeadlessSupervisor.h"

#include "app/MainController.h"
#include "app/WindowIds.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "racelink/DirectConnection.h"

namespace {

// Ten seconds, as an int for the %d of the messages.
constexpr int kRetrySeconds = static_cast<int>(CHeadlessSupervisor::kRetryPause.count());

// Level 0: the log echoes it on standard output too.
void Say(const std::string& text) {
  LogMessage(0, text);
}

}  // namespace

CHeadlessSupervisor::CHeadlessSupervisor(CMainController& controller, bool direct, QObject* parent)
    : QObject(parent), m_controller(controller), m_direct(direct) {
  // Single-shot: each expiry gives one try; another try is armed only when a later thread end arms
  // the timer again.
  m_boxRetry.setSingleShot(true);
  m_boxRetry.setInterval(kRetryPause);
  connect(&m_boxRetry, &QTimer::timeout, this, &CHeadlessSupervisor::RetryBox);
  m_directRetry.setSingleShot(true);
  m_directRetry.setInterval(kRetryPause);
  connect(&m_directRetry, &QTimer::timeout, this, &CHeadlessSupervisor::RetryDirect);
  // These signals are emitted on the main thread, so the handlers run synchronously inside the
  // controller's emit.
  connect(&controller, &CMainController::BoxStateChanged, this, &CHeadlessSupervisor::OnBoxState);
  connect(&controller, &CMainController::BoxThreadEnded, this,
          &CHeadlessSupervisor::OnBoxThreadEnded);
  connect(&controller, &CMainController::DirectStateChanged, this,
          &CHeadlessSupervisor::OnDirectState);
}

void CHeadlessSupervisor::Start() {
  // BoxMenuConnect does nothing when the box is unconfigured or already active, or while a thread
  // runs, a disconnection is under way or the program is exiting.
  m_controller.BoxMenuConnect();  // the box thread connects, and reconnects after a loss
  if (m_direct) {
    Say(FormatText(Tr("+ Korvan-Pro %s: connecting", "+ Korvan-Pro %s : connexion"),
                   DirectName().c_str()));
    m_controller.DirectToggle(true);
  }
}

// The name from GetParameters is not used; only host and port go into the text, after the box
// number.
std::string CHeadlessSupervisor::BoxName() const {
  std::string name;
  std::string host;
  int port = 0;
  m_controller.Box().Link().GetParameters(name, host, port);
  return FormatText(Tr("Box %d (%s:%d)", "Boîtier %d (%s:%d)"), m_controller.Box().BoxNumber(),
                    host.c_str(), port);
}

std::string CHeadlessSupervisor::DirectName() const {
  const CSettingsValues& s = AppSettings();
  // Read from the current settings at each call, so a changed Host or Port shows in the next line.
  return FormatText("%s:%d", s.Host.Get().c_str(), s.Port.load());
}

void CHeadlessSupervisor::OnBoxState() {
  if (m_controller.IsExiting()) return;  // the exit's own disconnection is no loss
  const bool connected = m_controller.Box().IsConnected();
  // Only transitions are said: repeated BoxStateChanged signals with the same state print nothing.
  if (connected == m_boxConnected) return;
  m_boxConnected = connected;
  Say(FormatText(
      connected ? Tr("+ %s connected", "+ %s connecté") : Tr("## %s lost", "## %s perdu"),
      BoxName().c_str()));
}

void CHeadlessSupervisor::OnBoxThreadEnded(bool restarting) {
  if (m_controller.IsExiting()) return;
  // The connect window is read at each call.
  const int window = AppSettings().GBoxReconnectSeconds;
  // When restarting is true, the controller has already started a new connect-window thread after
  // a loss; announcing it is all that is left.
  if (restarting) {
    Say(FormatText(Tr("+ %s: reconnecting for up to %d s", "+ %s : reconnexion pendant %d s"),
                   BoxName().c_str(), window));
    return;
  }
  // A connection or a live thread, such as one the operator started, means nobody needs a retry.
  if (m_controller.Box().IsConnected() || m_controller.IsBoxThreadRunning()) return;
  // With a window of 0 the controller never restarts after a loss, and the supervisor also leaves
  // the box alone.
  if (window == 0) {
    Say(FormatText(Tr("## %s: no connection, and no retry is configured (GBoxReconnectSeconds=0)",
                      "## %s : pas de connexion, et aucune nouvelle tentative n'est prévue "
                      "(GBoxReconnectSeconds=0)"),
                   BoxName().c_str()));
    return;
  }
  Say(FormatText(Tr("## %s: no connection within %d s; trying again in %d s",
                    "## %s : pas de connexion en %d s ; nouvel essai dans %d s"),
                 BoxName().c_str(), window, kRetrySeconds));
  // Starting an active single-shot timer restarts its 10 s.
  m_boxRetry.start();
}

void CHeadlessSupervisor::RetryBox() {
  // Another path may have started a thread meanwhile; a second one is not started over it.
  if (m_controller.IsExiting() || m_controller.IsBoxThreadRunning()) return;
  Say(FormatText(Tr("+ %s: trying again", "+ %s : nouvel essai"), BoxName().c_str()));
  m_controller.BoxMenuConnect();
}

void CHeadlessSupervisor::OnDirectState() {
  // m_restartingDirect hides the off and on that RetryDirect causes itself, which would otherwise
  // read as a loss.
  if (!m_direct || m_restartingDirect || m_controller.IsExiting()) return;
  const bool connected = IsDirectConnected();
  // Coming up clears m_directDownReported, so the next failure is reported again.
  if (connected && !m_directConnected) {
    m_directConnected = true;
    m_directDownReported = false;
    Say(FormatText(Tr("+ Korvan-Pro %s connected", "+ Korvan-Pro %s connecté"),
                   DirectName().c_str()));
    return;
  }
  if (connected) return;
  // A loss after a connection is said once, and marks the link as reported down so the "not
  // reachable" line below is not added for the same outage.
  if (m_directConnected) {
    m_directConnected = false;
    m_directDownReported = true;
    Say(FormatText(Tr("## Korvan-Pro %s lost; detections wait for it",
                      "## Korvan-Pro %s perdu ; "
                      "les détections l'attendent"),
                   DirectName().c_str()));
  }
  // OnDirectStatus clears the toggle when a loss happens outside a connecting attempt; then the
  // link thread itself will not retry.
  if (!m_controller.DirectToggleOn()) {
    // The loss ended the link's run: nothing tries again unless we do.
    if (!m_directRetry.isActive()) {
      Say(FormatText(
          Tr("## Korvan-Pro %s: trying again in %d s", "## Korvan-Pro %s : nouvel essai dans %d s"),
          DirectName().c_str(), kRetrySeconds));
      m_directRetry.start();
    }
    return;
  }
  // An attempt that failed; the link tries again by itself.
  if (m_controller.DirectImage() == kImageDirectOff && !m_directDownReported) {
    m_directDownReported = true;
    Say(FormatText(Tr("## Korvan-Pro %s not reachable; retrying every %d s",
                      "## Korvan-Pro %s injoignable ; nouvel essai toutes les %d s"),
                   DirectName().c_str(), AppSettings().ReconnectSeconds.load()));
  }
}

void CHeadlessSupervisor::RetryDirect() {
  // The toggle already on means the link was restarted by something else.
  if (m_controller.IsExiting() || m_controller.DirectToggleOn()) return;
  Say(FormatText(Tr("+ Korvan-Pro %s: trying again", "+ Korvan-Pro %s : nouvel essai"),
                 DirectName().c_str()));
  // DirectToggle emits DirectStateChanged synchronously, so the flag must be set across both
  // calls.
  m_restartingDirect = true;
  m_controller.DirectToggle(false);  // forgets the ended run, whose thread may still be leaving
  m_controller.DirectToggle(true);
  m_restartingDirect = false;
}

std::string CHeadlessSupervisor::ExitSummary() const {
  // The counts are taken at the time of the call, which ExitFinished makes the end of the run.
  const CForwardingCounts counts = m_controller.ForwardingCounts();
  std::string line =
      FormatText(Tr("Lumetra ended: %d detections recorded in %s",
                    "Fin de Lumetra : %d détections "
                    "enregistrées dans %s"),
                 m_controller.RecordedAtExit(), m_controller.JournalPathOfRun().c_str());
  line += FormatText(Tr("; %lld forwarded to Korvan-Pro, %lld waiting (not sent)",
                        " ; %lld transmises à Korvan-Pro, %lld en attente (non envoyées)"),
                     counts.forwarded, counts.waiting);
  // The dropped count is added only when non-zero.
  if (counts.dropped > 0) {
    line += FormatText(Tr(", %lld dropped", ", %lld abandonnées"), counts.dropped);
  }
  return line;
}
