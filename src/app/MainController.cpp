#include "app/MainController.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <utility>

#include "app/ConfigDialogModel.h"
#include "app/SoundPlayer.h"
#include "app/Version.h"
#include "app/WindowIds.h"
#include "app/WindowMessage.h"
#include "base/Alert.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/BoxThread.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/ExportAllDetections.h"
#include "detections/InsertTimeDialog.h"
#include "detections/Intake.h"
#include "detections/Journal.h"
#include "detections/ManualDetection.h"
#include "detections/RecordedList.h"
#include "detections/ResetDetectionList.h"
#include "platform/KeyboardState.h"
#include "platform/Speech.h"
#include "racelink/CommandTables.h"
#include "racelink/DirectText.h"
#include "racelink/KorvanVersion.h"
#include "racelink/Requests.h"

namespace {

// The pause of DisconnectAll between the thread's end and the journal's close.
constexpr auto kDisconnectPause = std::chrono::milliseconds(1000);
// How often the exit sequence looks again at what it waits for.
constexpr auto kExitStep = std::chrono::milliseconds(50);
// An aborted upload that still has not ended after this long is left to the process's end.
constexpr auto kExitFtpAbortWait = std::chrono::seconds(5);
constexpr auto kForwardingTick = std::chrono::milliseconds(250);
constexpr auto kJournalTick = std::chrono::milliseconds(1000);

// Posts to the main thread. The box thread and the race-management reader may post at the same
// moment; Qt guards its queue with a lock that ThreadSanitizer cannot see, so posters also take
// this one, which it can.
void PostToMain(QObject* receiver, QEvent* event) {
  static std::mutex posting;
  std::lock_guard lock(posting);
  QCoreApplication::postEvent(receiver, event);
}

}  // namespace

CMainController::CMainController(IOperatorPrompts& prompts, ISoundPlayer& sounds,
                                 std::string journalPath, QObject* parent)
    : QObject(parent),
      m_prompts(prompts),
      m_sounds(sounds),
      m_journalPath(std::move(journalPath)),
      // The export logs its own outcome; the main thread learns that it ended, which an exit
      // waiting for it goes on from.
      m_exportRunner([this](const CBackgroundExportResult&) {
        PostCall([this] {
          if (m_exiting) ExitStep();
        });
      }) {
  m_daysTimer.setInterval(500);
  connect(&m_daysTimer, &QTimer::timeout, this, &CMainController::UpdateDays);
  // Requests of the counter are coalesced: one refresh 500 ms after the last request.
  m_counterTimer.setInterval(500);
  m_counterTimer.setSingleShot(true);
  connect(&m_counterTimer, &QTimer::timeout, this, &CMainController::RefreshDetectionCounter);
  m_configurationTimer.setInterval(100);
  m_configurationTimer.setSingleShot(true);
  connect(&m_configurationTimer, &QTimer::timeout, this, &CMainController::ConfigurationDue);
  m_pingTimer.setInterval(30000);
  connect(&m_pingTimer, &QTimer::timeout, this, [] {
    if (IsDirectConnected()) SendDirectCommand(kPingCommand);
  });
  // The opening series and the version check keep their delays to the millisecond: a coarse
  // timer may fire up to 5 % early.
  m_openingQueriesTimer.setTimerType(Qt::PreciseTimer);
  m_openingQueriesTimer.setInterval(300);
  m_openingQueriesTimer.setSingleShot(true);
  connect(&m_openingQueriesTimer, &QTimer::timeout, this, &CMainController::SendOpeningQueries);
  m_versionTimer.setTimerType(Qt::PreciseTimer);
  m_versionTimer.setInterval(1000);
  m_versionTimer.setSingleShot(true);
  connect(&m_versionTimer, &QTimer::timeout, this, &CMainController::DropIncompatibleKorvan);
  m_backgroundExportTimer.setInterval(1000);
  m_backgroundExportTimer.setSingleShot(true);
  connect(&m_backgroundExportTimer, &QTimer::timeout, this, &CMainController::RunBackgroundExport);
  m_disconnectPause.setInterval(kDisconnectPause);
  m_disconnectPause.setSingleShot(true);
  connect(&m_disconnectPause, &QTimer::timeout, this, &CMainController::FinishDisconnectAll);
  // Detections that waited for Korvan-Pro go out paced, behind the live ones.
  m_forwardingTimer.setInterval(kForwardingTick);
  connect(&m_forwardingTimer, &QTimer::timeout, this,
          [this] { m_forwarder.ForwardingTick(std::chrono::steady_clock::now()); });
  // A journal that could not be written is tried again, and its waiting lines written.
  m_journalTimer.setInterval(kJournalTick);
  connect(&m_journalTimer, &QTimer::timeout, this, [] { JournalMaintenance(); });
  m_exitStepTimer.setInterval(kExitStep);
  connect(&m_exitStepTimer, &QTimer::timeout, this, &CMainController::ExitStep);
  m_detectionsPane.Notice().SetPoster(this);
  m_summaryPane.Notice().SetPoster(this);
  m_logPane.Notice().SetPoster(this);
  SetDirectConnectionHost(this);
}

CMainController::~CMainController() {
  m_exportRunner.Stop();
  // No thread outlives its host: the box thread, the direct-connection reader. After the exit
  // sequence both have ended already; otherwise the box thread ends within its next turn.
  RequestBoxThreadStop(m_box);
  if (m_box.Thread().joinable()) m_box.Thread().join();
  StopDirectConnection();
  SetFtpStatusSink(nullptr);
  SetDirectConnectionHost(nullptr);
  SetDetectionForwarder(nullptr);
  // From here on nothing posts to this object.
  m_detectionsPane.Notice().SetPoster(nullptr);
  m_summaryPane.Notice().SetPoster(nullptr);
  m_logPane.Notice().SetPoster(nullptr);
}

void CMainController::PostCall(std::function<void()> fn) {
  PostToMain(this, new CPostedCallEvent(std::move(fn)));
}

void CMainController::Open() {
  if (m_keyboard && m_keyboard->ScrollLockOn() && m_voiceFactory) m_voice = m_voiceFactory();
  ReadWindowSettings();
  RefreshDetectionCounter();
  ApplyBoxConfiguration(m_box);
  LogToFile("\n");
  LogToFile(Tr("------------------------ Starting Lumetra version %s",
               "------------------------ Lancement Lumetra version %s"),
            kVersionText);
  LogFormat("Internal", 0,
            Tr("+++ Incoming detections saved in %s", "+++ Détections sauvegardées sous %s"),
            m_journalPath.c_str());
  OpenJournal(m_journalPath);
  std::string report;
  FindAndLoadChipTable("tsensetable.dtb", report);
  LogFormat("Internal", 0, "%s", report.c_str());
  UpdateDays();
  m_daysTimer.start();
  RefreshDetectionCounter();
  m_configurationTimer.start();
  m_pingTimer.start();
  m_backgroundExportTimer.start();
  m_forwardingTimer.start();
  m_journalTimer.start();
  SetDetectionForwarder(&m_forwarder);
  StartFtpThread(this);
  SetFtpStatusSink(this);  // the worker may have been started for an earlier window
  emit Opened();
}

void CMainController::RunBackgroundExport() {
  // The check is all that runs here: a due export runs on the runner's thread, and a tick
  // while it runs does nothing.
  m_exportRunner.Tick();
  if (!m_exiting) m_backgroundExportTimer.start();
}

bool CMainController::IsBoxThreadRunning() const {
  // Until its end message was handled, an ended thread is still this box's: nothing starts
  // another one before.
  return m_box.IsThreadRunning() || m_box.HasUnjoinedThread();
}

bool CMainController::StartBox(EBoxThreadStart start) {
  if (StartBoxThread(m_box, *this, start)) return true;
  // Logged by StartBoxThread; nobody reads the box, and the window says so.
  m_connectToggleOn = false;
  emit BoxStateChanged();
  RestartRefreshTimer();
  return false;
}

void CMainController::StopBox() {
  if (IsBoxThreadRunning()) m_stopAsked = true;
  RequestBoxThreadStop(m_box);
}

void CMainController::WhenBoxThreadEnded(std::function<void()> then) {
  if (!IsBoxThreadRunning()) {
    then();
    return;
  }
  // Its end message is on its way (or will be) and runs the continuation.
  m_afterThreadEnded.push_back(std::move(then));
}

void CMainController::ConnectCommand() {
  if (m_voice) Speak(Tr("Let us go", "say parti. mon kiki"));
  if (!m_box.Link().IsConfigured()) {
    ShowNotice(Tr("No TS-Connector interface has been declared in your configuration !!!",
                  "Aucune interface TS-Connector n'est déclarée dans votre configuration !!!"));
    return;
  }
  if (m_disconnecting || m_exiting) return;  // the wait cursor is on: this one is on its way
  if (m_box.Link().IsActive() || m_attempting) {
    DisconnectAll();
    m_connectToggleOn = false;
    emit BoxStateChanged();
    RestartRefreshTimer();
    return;
  }
  if (IsBoxThreadRunning()) {
    // A thread in its last steps after a loss: the operator's connection takes the place of
    // its restart, once it has ended.
    StopBox();
    WhenBoxThreadEnded([this] { ConnectCommand(); });
    return;
  }
  if (StartBox(EBoxThreadStart::kOneAttempt)) {
    m_attempting = true;
    emit BoxStateChanged();
  }
}

void CMainController::OnConnectAttempt(bool connected, const std::string& alertText) {
  m_attempting = false;
  if (m_stopAsked || m_exiting) return;  // cancelled meanwhile: the thread ends on its own
  if (!connected) {
    m_connectToggleOn = false;
    Alert(alertText, true);
    ShowNotice(
        Tr("No TS Connector interface has been successfully initialized in your "
           "configuration !!!",
           "Aucune interface TS Connector n'a été initialisée avec succès dans votre "
           "configuration !!!"));
    return;
  }
  m_connectToggleOn = true;
  RefreshDetectionCounter();
  SetBusy(true);
  OpenJournal(m_journalPath);
  LetBoxThreadRead(m_box);
  PlaySound(kSoundConnected);
  SetBusy(false);
}

void CMainController::ConnectToggle(bool pressed) {
  if (!pressed &&
      !m_prompts.AskYesNo(Tr("Are you sure you want to disconnect from the boxes?",
                             "Etes vous certain de vouloir vous déconnecter des boîtiers ?"),
                          EPromptIcon::kQuestion, false)) {
    m_connectToggleOn = true;  // the toggle goes back on
    emit BoxStateChanged();
    return;
  }
  ConnectCommand();
}

void CMainController::BoxMenuConnect() {
  if (!m_box.Link().IsConfigured() || m_box.Link().IsActive()) return;
  if (IsBoxThreadRunning() || m_disconnecting || m_exiting) return;
  StartBox(EBoxThreadStart::kConnectWindow);
  RestartRefreshTimer();
}

void CMainController::BoxMenuDisconnect() {
  if (!m_box.Link().IsConfigured()) return;
  if (m_box.IsConnected()) {
    if (m_prompts.AskYesNo(Tr("Are you sure you want to disconnect from this box?",
                              "Etes vous certain de vouloir vous déconnecter de ce boîtier ?"),
                           EPromptIcon::kQuestion, false) &&
        m_box.IsConnected()) {
      StopBox();
    }
  } else {
    StopBox();
  }
  RestartRefreshTimer();
}

bool CMainController::Exit(bool skipQuestion) {
  if (m_exiting) return true;  // under way already
  if (!skipQuestion) {
    if (AppSettings().GTSenseBeepWhenQuit) PlaySound(kSoundExit);
    if (!m_prompts.AskYesNo(Tr("Do you really want to exit the acquisition module ?",
                               "Souhaitez vraiment quitter le module d'acquisition ?"),
                            EPromptIcon::kQuestion, false)) {
      return false;
    }
  }
  m_exiting = true;
  // No background export starts any more; one under way is waited for.
  m_backgroundExportTimer.stop();
  m_exportRunner.RequestStop();
  // Queued transfers are dropped and reports silenced; a running one gets its grace time.
  BeginStopFtpTransfers();
  m_pingTimer.stop();
  m_configurationTimer.stop();
  m_exitStart = std::chrono::steady_clock::now();
  m_exitStepTimer.start();
  ExitStep();
  return true;
}

void CMainController::ExitStep() {
  if (!m_exitStepTimer.isActive()) return;  // this step ran already
  const auto waited = std::chrono::steady_clock::now() - m_exitStart;
  if (m_exportRunner.IsRunning()) return;  // disk work only: it ends
  if (IsFtpBusy()) {
    if (!m_exitFtpAborted && waited >= kExitFtpGrace) {
      m_exitFtpAborted = true;
      std::string name;
      if (AbortFtpTransfer(&name)) {
        LogFtpAbortedAtExit(name, static_cast<int>(kExitFtpGrace.count()));
      }
    }
    // An abort is honoured within seconds; past that the process's end takes the transfer.
    if (!m_exitFtpAborted || waited < kExitFtpGrace + kExitFtpAbortWait) return;
  }
  m_exitStepTimer.stop();
  DisconnectAll([this] { FinishExit(); });
}

void CMainController::FinishExit() {
  m_forwardingTimer.stop();
  m_journalTimer.stop();
  ClearChipTable();
  m_recordedAtExit = ValidResultCount();
  if (m_recordedAtExit > 0) ClearResults();
  LogFormat("Internal", 0, "+ Sortie du module d'acquisition...");
  LogToFile("------------------------ Sortie Lumetra");
  m_daysTimer.stop();
  m_counterTimer.stop();
  m_exitFinished = true;
  emit ExitFinished();
}

void CMainController::DirectToggle(bool on) {
  m_directToggleOn = on;
  if (on) {
    m_directImage = kImageDirectOn;
    const CSettingsValues& s = AppSettings();
    StartDirectConnection(s.Host.Get(), s.Port, s.ReconnectSeconds);
  } else {
    m_directImage = kImageDirectOff;
    StopDirectConnection();
  }
  emit DirectStateChanged();
}

void CMainController::DisconnectAll(std::function<void()> then) {
  if (then) m_afterDisconnect.push_back(std::move(then));
  if (m_disconnecting) return;  // joins the one under way
  m_disconnecting = true;
  SetBusy(true);
  StopBox();
  WhenBoxThreadEnded([this] { m_disconnectPause.start(); });
}

void CMainController::FinishDisconnectAll() {
  CloseJournal();
  RestartRefreshTimer();
  SetBusy(false);
  m_disconnecting = false;
  emit BoxStateChanged();
  for (std::function<void()>& then : std::exchange(m_afterDisconnect, {})) then();
}

void CMainController::SetBusy(bool busy) {
  if (m_busy == busy) return;
  m_busy = busy;
  emit WaitCursorChanged(busy);
}

void CMainController::ResetList() {
  ResetDetectionList(m_prompts, *this);
}

bool CMainController::ExportAll() {
  const bool exported = ExportAllDetections(AppSettings().GTSenseExportFile.Get(), *this);
  RestartRefreshTimer();
  return exported;
}

void CMainController::ClearLogPaneCommand() {
  m_logPane.Clear();
  ForgetSpokenName();
  PlaySound(kSoundAlert);
}

void CMainController::ClearDetectionsPaneCommand() {
  ::ClearDetectionsPane(m_detectionsPane);
  ForgetSpokenName();
  PlaySound(kSoundAlert);
}

void CMainController::ClearSummaryPaneCommand() {
  ClearSummaryPane(m_summaryPane);
  ForgetSpokenName();
  PlaySound(kSoundAlert);
}

void CMainController::SetLogDetections(bool on) {
  AppSettings().BLogDetections = on ? 1 : 0;
  WriteIntSetting(kSettingsSection, "BLogDetections", on ? 1 : 0);
}

void CMainController::SetScrollDetections(bool on) {
  AppSettings().BScrollDetections = on ? 1 : 0;
  WriteIntSetting(kSettingsSection, "BScrollDetections", on ? 1 : 0);
  if (on) {
    m_detectionsPane.ShowLastLines();
    m_detectionsPane.MarksChanged();  // the view follows the new top line
  }
}

void CMainController::SelectLogLevel(const std::string& itemText) {
  SetLogLevel(itemText);
}

bool CMainController::RemoveOrRestore(const std::vector<std::size_t>& selectedLines,
                                      const CRemoveRestoreMenuChooser& chooseFromMenu) {
  const bool changed =
      RemoveOrRestoreSelected(m_detectionsPane, selectedLines, chooseFromMenu, m_prompts, *this);
  if (changed) m_detectionsPane.MarksChanged();
  return changed;
}

bool CMainController::ImportDetections(CImportRequest& request, IImportProgressWindow& progress) {
  request.absClock = AppSettings().BAbsClock;
  const bool done = ImportBoxDetections(request, progress, m_prompts);
  RefreshDetectionCounter();
  return done;
}

void CMainController::BeginConfiguration(CConfigDialogModel& dialog) const {
  dialog.Open(m_box);
}

void CMainController::EndConfiguration(const CConfigDialogModel* accepted) {
  if (accepted != nullptr) StoreConfiguration(m_box, *accepted);
  RefreshDetectionCounter();
  UpdateDays();
}

bool CMainController::BeginManualInsertion() {
  return ManualInsertionAllowed(m_prompts);
}

std::vector<std::string> CMainController::DetectorIds() const {
  // The one box, when it is configured.
  if (!m_box.Link().IsConfigured()) return {};
  std::string name;
  std::string host;
  int port = 0;
  m_box.Link().GetParameters(name, host, port);
  return {name};
}

void CMainController::FinishManualInsertion(const CInsertTimeDialogModel& dialog) {
  RecordManualDetection(dialog, this, &m_detectionsPane);
}

void CMainController::Alert(const std::string& text, bool showBox) {
  ::Alert(text, showBox ? &m_prompts : nullptr);
}

CBoxStateView CMainController::ShowBoxState() const {
  const CComBox& link = m_box.Link();
  if (!link.IsConfigured()) return {kImageBoxUndefined, Tr("Box undefined", "Boîtier non défini")};
  const std::string boxText = m_box.GetBoxText() + "\n";
  if (!link.IsActive()) {
    return {kImageBoxNotConnected, boxText + Tr("Box not connected", "Boîtier non connecté")};
  }
  if (link.IsConnecting()) {
    return {kImageBoxReconnecting, boxText + Tr("Reconnecting...", "Reconnexion en cours...")};
  }
  return {kImageBoxConnected, boxText + Tr("Box connected", "Boîtier connecté")};
}

void CMainController::PostBoxState(int boxNumber, int lost) {
  PostToMain(this, new CWindowMessageEvent(kMsgBoxState, boxNumber, lost));
}

void CMainController::PostConnectAttempt(int /*boxNumber*/, bool connected, std::string alertText) {
  PostCall([this, connected, text = std::move(alertText)] { OnConnectAttempt(connected, text); });
}

void CMainController::PostBoxThreadEnded(int boxNumber) {
  PostCall([this, boxNumber] { OnBoxThreadEnded(boxNumber); });
}

void CMainController::PostSound(int resource) {
  PostCall([this, resource] { m_sounds.Play(resource); });
}

void CMainController::PlaySound(int resource) {
  if (QThread::currentThread() == thread()) {
    m_sounds.Play(resource);
  } else {
    PostSound(resource);
  }
}

std::unique_ptr<IBoxLineSink> CMainController::MakeLineSink(CTSensePendingQueue& queue,
                                                            CLastBoxDetectionList& cache,
                                                            const std::string& logLabel,
                                                            const std::string& linkLabel) {
  auto intake = std::make_unique<CDetectionIntake>(queue, cache, logLabel, linkLabel);
  intake->SetEvents(this);
  intake->SetDetectionsPane(&m_detectionsPane);
  return intake;
}

void CMainController::RequestCounterRefresh() {
  // Any thread: the timer belongs to the main thread. A pending refresh is not pushed back:
  // restarted on every detection, a box reading more than twice a second would keep the
  // counter frozen for the whole race.
  PostCall([this] {
    if (!m_counterTimer.isActive()) m_counterTimer.start();
  });
}

void CMainController::ClearDetectionsPane() {
  ::ClearDetectionsPane(m_detectionsPane);
}

void CMainController::ClearBoxCaches() {
  // The cache is the box thread's: it clears it at its next turn (and at every start).
  m_box.RequestCacheClear();
}

void CMainController::ForgetSpokenName() {
  m_decodeState.lastSpokenName.clear();
}

void CMainController::PostDirectStatus(int state) {
  PostToMain(this, new CWindowMessageEvent(kMsgDirectStatus, state, 0));
}

void CMainController::PostDirectText(std::string line) {
  PostToMain(this, new CWindowMessageEvent(kMsgDirectText, 0, 0, std::move(line)));
}

void CMainController::OnFtpStatus(int state, const CFtpJob& job) {
  // Message 1034. The report travels as a copy instead of a blocking call: the worker never
  // waits for the main thread.
  auto copy = std::make_shared<const CFtpJob>(job);
  PostCall([state, copy] { LogFtpStatus(state, *copy); });
}

void CMainController::PostPaneChange(EPane pane) {
  PostCall([this, pane] {
    switch (pane) {
      case EPane::kDetections:
        m_detectionsPane.Notice().Taken();
        break;
      case EPane::kSummary:
        m_summaryPane.Notice().Taken();
        break;
      case EPane::kLog:
        m_logPane.Notice().Taken();
        break;
    }
    emit PaneChanged(pane);
  });
}

void CMainController::customEvent(QEvent* event) {
  // Everything the poster wrote, the event's own fields included, is ours from here on.
  HandOffAcquire(event);
  if (event->type() == CPostedCallEvent::EventType()) {
    static_cast<CPostedCallEvent*>(event)->Run();
    return;
  }
  if (event->type() != CWindowMessageEvent::EventType()) return;
  auto* message = static_cast<CWindowMessageEvent*>(event);
  message->Received();
  switch (message->Id()) {
    case kMsgBoxState:
      OnBoxStateMessage(static_cast<int>(message->WParam()), static_cast<int>(message->LParam()));
      break;
    case kMsgDirectStatus:
      OnDirectStatus(static_cast<int>(message->WParam()));
      break;
    case kMsgDirectText:
      OnDirectText(message->Text());
      break;
    default:
      break;
  }
}

void CMainController::OnDirectStatus(int state) {
  if (state == kDirectAttempt) {
    m_directImage = kImageDirectAttempt;
  } else if (state == kDirectConnected) {
    LogFormat("Internal", 80, "%s",
              Tr("+ Connection to Korvan-Pro successful",
                 "+ Connexion à Korvan-Pro effectuée avec succès"));
    m_directImage = kImageDirectOn;
    PlaySound(kSoundConnected);
    m_openingQueriesTimer.start();
  } else if (state == kDirectNotConnected) {
    m_openingQueriesTimer.stop();
    m_directImage = kImageDirectOff;
    if (!IsDirectConnecting()) {
      if (m_directToggleOn) {
        m_directToggleOn = false;
        PlaySound(kSoundDirectLost);
        const std::string text = Tr("Direct connection to Korvan-Pro lost!",
                                    "Perte de connexion directe à Korvan-Pro !");
        Alert(text, false);
        m_balloon = text;
        PlaySound(kSoundBalloon);
        emit BalloonShown(QString::fromStdString(text));
      } else {
        PlaySound(kSoundAlert);
        LogFormat("Internal", 80, "%s",
                  Tr("+ Disconnection from Korvan-Pro...", "+ Déconnexion de Korvan-Pro..."));
      }
    }
  } else {
    return;
  }
  emit DirectStateChanged();
}

void CMainController::OnDirectText(const std::string& text) {
  LogFormat("Internal", kReceivedLineLogLevel, "%s", ReceivedLineLogText(text).c_str());
  m_decodeState.voiceExists = m_voice != nullptr;
  m_decodeState.scrollLockOn = m_keyboard && m_keyboard->ScrollLockOn();
  const CDecodedResponse response = DecodeResponse(text, m_decodeState);
  LogDecodedResponse(response);
  if (response.korvanTooOld) m_versionTimer.start();
  if (response.runnerInfo) {
    m_runnerInfo = *response.runnerInfo;
    emit RunnerInfoChanged();
  }
  if (response.summaryEntry) AddSummaryEntry(m_summaryPane, *response.summaryEntry);
  if (!response.speakText.empty()) Speak(response.speakText);
}

void CMainController::SendOpeningQueries() {
  // The series goes out before any detection of this connection: the forwarder holds them
  // until then.
  m_forwarder.SendOpeningSeries();
}

void CMainController::DropIncompatibleKorvan() {
  StopDirectConnection();
  m_directToggleOn = false;
  m_directImage = kImageDirectOff;
  emit DirectStateChanged();
  m_prompts.ShowMessage(KorvanIncompatibleText(), EPromptIcon::kExclamation);
}

void CMainController::Speak(const std::string& text) {
  if (m_voice) m_voice->Speak(text);
}

void CMainController::OnBoxStateMessage(int /*boxNumber*/, int lost) {
  emit BoxStateChanged();
  if (m_box.IsConnected() || m_box.Link().IsActive()) return;
  // The thread is ending (a loss, a requested disconnection, or a connect window that ran
  // out): the rest waits for its end, so that nothing starts it again before.
  RequestBoxThreadStop(m_box);
  if (lost != 0) m_lostPending = true;
}

void CMainController::OnBoxThreadEnded(int boxNumber) {
  ReapBoxThread(m_box);
  m_attempting = false;
  const bool lost = std::exchange(m_lostPending, false);
  const bool stoppedByOperator = std::exchange(m_stopAsked, false);
  bool restarting = false;
  if (lost) {
    PlaySound(kSoundBoxLost);
    if (AppSettings().GBoxReconnectSeconds != 0 && !stoppedByOperator && !m_exiting &&
        !m_disconnecting) {
      LogFormat("Internal", 0,
                "APP FOUND UNEXPECTED CNX ERROR for box %d and will restart BoxThread", boxNumber);
      restarting = StartBox(EBoxThreadStart::kConnectWindow);
    }
  }
  RestartRefreshTimer();
  emit BoxStateChanged();
  emit BoxThreadEnded(restarting);
  for (std::function<void()>& then : std::exchange(m_afterThreadEnded, {})) then();
}

void CMainController::RefreshDetectionCounter() {
  m_connectToggleOn = m_box.IsConnected();
  emit BoxStateChanged();
  m_counter = ::RefreshDetectionCounter();
  emit CounterChanged();
}

void CMainController::UpdateDays() {
  const std::string indicator = DayIndicatorText(UpdateDaysToAdd());
  if (indicator == m_dayIndicator) return;
  m_dayIndicator = indicator;
  emit DayIndicatorChanged();
}

void CMainController::RestartRefreshTimer() {
  m_counterTimer.start();
}

void CMainController::ShowNotice(const std::string& text) {
  m_notice = text;
  LogFormat("Internal", 0, "%s", text.c_str());
  emit NoticeShown(QString::fromStdString(text));
}
