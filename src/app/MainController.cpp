#include "app/MainController.h"

#include <QCoreApplication>
#include <thread>

#include "app/SoundPlayer.h"
#include "app/WindowIds.h"
#include "app/WindowMessage.h"
#include "app/base/Alert.h"
#include "app/base/Language.h"
#include "app/base/Log.h"
#include "app/base/OperatorPrompts.h"
#include "app/base/SettingsCatalogue.h"
#include "app/base/Sounds.h"
#include "boxes/BoxThread.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/Intake.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"

CMainController::CMainController(IOperatorPrompts& prompts, ISoundPlayer& sounds,
                                 std::string journalPath, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_sounds(sounds), m_journalPath(std::move(journalPath)) {
  m_daysTimer.setInterval(500);
  connect(&m_daysTimer, &QTimer::timeout, this, &CMainController::UpdateDays);
  // Requests of the counter are coalesced: one refresh 500 ms after the last request.
  m_counterTimer.setInterval(500);
  m_counterTimer.setSingleShot(true);
  connect(&m_counterTimer, &QTimer::timeout, this, &CMainController::RefreshDetectionCounter);
}

CMainController::~CMainController() {
  // A box thread never outlives its host.
  StopBoxThread(m_box, [] {});
  DetachLogWindow();
}

void CMainController::Open() {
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
}

void CMainController::ConnectCommand() {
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
  DisconnectAll();
  ClearChipTable();
  if (ValidResultCount() > 0) ClearResults();
  LogFormat("Internal", 0, "+ Sortie du module d'acquisition...");
  LogToFile("------------------------ Sortie Lumetra");
  m_daysTimer.stop();
  m_counterTimer.stop();
  return true;
}

void CMainController::DisconnectAll() {
  StopBoxThreadPumping();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  CloseJournal();
  RestartRefreshTimer();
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
  m_lastSpokenName.clear();
}

void CMainController::customEvent(QEvent* event) {
  if (event->type() != CWindowMessageEvent::EventType()) return;
  const auto* message = static_cast<CWindowMessageEvent*>(event);
  if (message->Id() == kMsgBoxState) {
    OnBoxStateMessage(static_cast<int>(message->WParam()), static_cast<int>(message->LParam()));
  }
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
