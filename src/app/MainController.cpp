#include "app/MainController.h"

#include <QCoreApplication>
#include <thread>

#include "app/SoundPlayer.h"
#include "app/Version.h"
#include "app/WindowIds.h"
#include "app/WindowMessage.h"
#include "base/Alert.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/BoxThread.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/Intake.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "platform/KeyboardState.h"
#include "platform/Speech.h"
#include "racelink/CommandTables.h"
#include "racelink/DirectText.h"
#include "racelink/KorvanVersion.h"
#include "racelink/Requests.h"

CMainController::CMainController(IOperatorPrompts& prompts, ISoundPlayer& sounds,
                                 std::string journalPath, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_sounds(sounds), m_journalPath(std::move(journalPath)) {
  m_daysTimer.setInterval(500);
  connect(&m_daysTimer, &QTimer::timeout, this, &CMainController::UpdateDays);
  // Requests of the counter are coalesced: one refresh 500 ms after the last request.
  m_counterTimer.setInterval(500);
  m_counterTimer.setSingleShot(true);
  connect(&m_counterTimer, &QTimer::timeout, this, &CMainController::RefreshDetectionCounter);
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
  SetDirectConnectionHost(this);
}

CMainController::~CMainController() {
  // No thread outlives its host: the box thread, the direct-connection reader.
  StopBoxThread(m_box, [] {});
  StopDirectConnection();
  SetFtpStatusSink(nullptr);
  SetDirectConnectionHost(nullptr);
  SetDetectionForwarder(nullptr);
  DetachLogWindow();
}

void CDirectForwarder::Forward(const CZidResult& result) {
  if (IsDirectConnected()) SendDirectCommand(AddZidClockLine(result));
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
  m_pingTimer.start();
  m_backgroundExportTimer.start();
  SetDetectionForwarder(&m_forwarder);
  StartFtpThread(this);
  SetFtpStatusSink(this);  // the worker may have been started for an earlier window
}

void CMainController::RunBackgroundExport() {
  // Stopped during the export, so that a long one never queues a second run behind it.
  m_periodicExport.Run();
  m_backgroundExportTimer.start();
}

void CMainController::ConnectCommand() {
  if (m_voice) Speak(Tr("Let us go", "say parti. mon kiki"));
  if (!m_box.Link().IsConfigured()) {
    ShowNotice(Tr("No TS-Connector interface has been declared in your configuration !!!",
                  "Aucune interface TS-Connector n'est déclarée dans votre configuration !!!"));
    return;
  }
  if (m_box.Link().IsActive()) {
    DisconnectAll();
    m_connectToggleOn = false;
    RestartRefreshTimer();
    return;
  }
  if (!ConnectBox(m_box, &m_prompts)) {
    m_connectToggleOn = false;
    ShowNotice(
        Tr("No TS Connector interface has been successfully initialized in your "
           "configuration !!!",
           "Aucune interface TS Connector n'a été initialisée avec succès dans votre "
           "configuration !!!"));
    return;
  }
  m_connectToggleOn = true;
  RefreshDetectionCounter();
  OpenJournal(m_journalPath);
  if (m_box.IsConnected()) StartBoxThread(m_box, *this);
  PlaySound(kSoundConnected);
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
  StartBoxThread(m_box, *this);
  RestartRefreshTimer();
}

void CMainController::BoxMenuDisconnect() {
  if (!m_box.Link().IsConfigured()) return;
  if (m_box.IsConnected()) {
    if (m_prompts.AskYesNo(Tr("Are you sure you want to disconnect from this box?",
                              "Etes vous certain de vouloir vous déconnecter de ce boîtier ?"),
                           EPromptIcon::kQuestion, false) &&
        m_box.IsConnected()) {
      StopBoxThreadPumping();
    }
  } else {
    StopBoxThreadPumping();
  }
  RestartRefreshTimer();
}

bool CMainController::Exit(bool skipQuestion) {
  if (!skipQuestion) {
    if (AppSettings().GTSenseBeepWhenQuit) PlaySound(kSoundExit);
    if (!m_prompts.AskYesNo(Tr("Do you really want to exit the acquisition module ?",
                               "Souhaitez vraiment quitter le module d'acquisition ?"),
                            EPromptIcon::kQuestion, false)) {
      return false;
    }
  }
  StopFtpTransfers(true);
  m_pingTimer.stop();
  m_backgroundExportTimer.stop();
  DisconnectAll();
  ClearChipTable();
  if (ValidResultCount() > 0) ClearResults();
  LogFormat("Internal", 0, "+ Sortie du module d'acquisition...");
  LogToFile("------------------------ Sortie Lumetra");
  m_daysTimer.stop();
  m_counterTimer.stop();
  return true;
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

void CMainController::DisconnectAll() {
  StopBoxThreadPumping();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  CloseJournal();
  RestartRefreshTimer();
}

bool CMainController::ImportDetections(CImportRequest& request, IImportProgressWindow& progress) {
  request.absClock = AppSettings().BAbsClock;
  const bool done = ImportBoxDetections(request, progress, m_prompts);
  RefreshDetectionCounter();
  return done;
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
  QCoreApplication::postEvent(this, new CWindowMessageEvent(kMsgBoxState, boxNumber, lost));
}

void CMainController::PlaySound(int resource) {
  m_sounds.Play(resource);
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
  // From a box thread: the timer belongs to the main thread.
  QMetaObject::invokeMethod(
      this, [this] { m_counterTimer.start(); }, Qt::QueuedConnection);
}

void CMainController::ClearDetectionsPane() {
  ::ClearDetectionsPane(m_detectionsPane);
}

void CMainController::ClearBoxCaches() {
  m_box.Cache().Clear();
}

void CMainController::ForgetSpokenName() {
  m_decodeState.lastSpokenName.clear();
}

void CMainController::PostDirectStatus(int state) {
  QCoreApplication::postEvent(this, new CWindowMessageEvent(kMsgDirectStatus, state, 0));
}

void CMainController::PostDirectText(std::string line) {
  QCoreApplication::postEvent(this, new CWindowMessageEvent(kMsgDirectText, 0, 0, std::move(line)));
}

void CMainController::OnFtpStatus(int state, const CFtpJob& job) {
  // Message 1034. The report travels as a copy instead of a blocking call: the exit sequence
  // waits for the worker on this thread, and a worker blocked on this thread would never end.
  auto copy = std::make_shared<const CFtpJob>(job);
  QMetaObject::invokeMethod(
      this, [state, copy] { LogFtpStatus(state, *copy); }, Qt::QueuedConnection);
}

void CMainController::customEvent(QEvent* event) {
  if (event->type() != CWindowMessageEvent::EventType()) return;
  const auto* message = static_cast<CWindowMessageEvent*>(event);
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
  if (!IsDirectConnected()) return;
  for (const char* query : kOpeningQueries) SendDirectCommand(query);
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

void CMainController::OnBoxStateMessage(int boxNumber, int lost) {
  emit BoxStateChanged();
  if (m_box.IsConnected() || m_box.Link().IsActive()) return;
  StopBoxThreadPumping();
  if (lost != 0) {
    PlaySound(kSoundBoxLost);
    if (AppSettings().GBoxReconnectSeconds != 0) {
      LogFormat("Internal", 0,
                "APP FOUND UNEXPECTED CNX ERROR for box %d and will restart BoxThread", boxNumber);
      StartBoxThread(m_box, *this);
    }
  }
  RestartRefreshTimer();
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

void CMainController::StopBoxThreadPumping() {
  // Messages posted by the ending thread are handled meanwhile.
  StopBoxThread(m_box, [] { QCoreApplication::processEvents(); });
}
