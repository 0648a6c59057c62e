#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LogPaneModel.h"
#include "base/PaneChangeNotice.h"
#include "boxes/BoxThread.h"
#include "boxes/BoxThreadHost.h"
#include "boxes/IpicoBox.h"
#include "detections/DetectionCounter.h"
#include "detections/DetectionForwarder.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordingEvents.h"
#include "detections/RemoveRestore.h"
#include "detections/SummaryPane.h"
#include "export/BackgroundExportRunner.h"
#include "ftp/FtpQueue.h"
#include "import/ImportBoxDetections.h"
#include "racelink/DirectConnection.h"
#include "racelink/RaceLinkForwarder.h"
#include "racelink/ResponseDecoder.h"

class CConfigDialogModel;
class CInsertTimeDialogModel;
class IOperatorPrompts;
class ISoundPlayer;
class IKeyboardState;
class ISpeechVoice;

// What the box state image shows: its resource number and its tooltip.
struct CBoxStateView {
  int image = 0;
  std::string tooltip;
};

// Everything the main window does that is not drawing: the box and its thread, the timers,
// the posted messages, the operator's commands, the sounds and the exit sequence. The window
// shows its state and forwards commands; the headless mode drives it alone.
//
// Threads: every command, slot and signal runs on the main thread, and none of them waits:
// the box thread, the direct-connection reader and the FTP worker post to this object, and
// the sequences that must wait (a connect attempt, a disconnection with its pause, the exit)
// run as steps driven by those posts and by timers.
class CMainController : public QObject,
                        public IBoxThreadHost,
                        public IRecordingEvents,
                        public IDirectConnectionHost,
                        public IFtpStatusSink,
                        public IPaneChangePoster {
  Q_OBJECT

 public:
  CMainController(IOperatorPrompts& prompts, ISoundPlayer& sounds, std::string journalPath,
                  QObject* parent = nullptr);
  ~CMainController() override;

  // Where Scroll Lock is read, and how the voice is made when the window opens with it on.
  // Without them: no keyboard, no voice.
  void SetKeyboard(const IKeyboardState* keyboard) { m_keyboard = keyboard; }
  void SetVoiceFactory(std::function<std::unique_ptr<ISpeechVoice>()> factory) {
    m_voiceFactory = std::move(factory);
  }

  // The opening steps that do not draw: settings of the window, the box configuration, the
  // start entries of the log file, the journal, the chip table, the day indicator, timers.
  void Open();

  // Command 1001: connect the boxes (one attempt on the box thread, reported back), or
  // disconnect them when the link is active. Ignored while a disconnection is under way.
  void ConnectCommand();
  // Command 1113: the toggle was switched to pressed (true) or released (false).
  void ConnectToggle(bool pressed);
  // Commands 1125 and 1126 of the box menu.
  void BoxMenuConnect();
  void BoxMenuDisconnect();
  // Starts the exit sequence; false when the operator keeps the program running. skipQuestion
  // stands for the Ctrl key held (and for a stop by signal): no sound, no question. The
  // sequence goes on from the event loop and ends with ExitFinished.
  bool Exit(bool skipQuestion);
  bool IsExiting() const { return m_exiting; }
  bool IsExitFinished() const { return m_exitFinished; }
  // Command 1003: the direct-connection toggle switched on or off.
  void DirectToggle(bool on);
  // Stops the box thread, pauses one second, closes the journal; then runs `then`. Returns at
  // once; the wait cursor is on meanwhile.
  void DisconnectAll(std::function<void()> then = {});
  // Command 1008 (forget all recorded detections), with its question.
  void ResetList();
  // Command 1007: all valid detections to the "GTSenseExportFile" file. False when nothing
  // was exported or the file could not be written.
  bool ExportAll();
  // Commands 1009, 1011, 1012: empty the log, detections or summary pane; the last spoken
  // name is forgotten and the alert sound plays.
  void ClearLogPaneCommand();
  void ClearDetectionsPaneCommand();
  void ClearSummaryPaneCommand();
  // Command 1037: "BLogDetections"; command 1248: "BScrollDetections" (switched on, the pane
  // jumps to its last lines). Both are stored at once.
  void SetLogDetections(bool on);
  void SetScrollDetections(bool on);
  // Command 1042: the level list's selected text.
  void SelectLogLevel(const std::string& itemText);
  // Message 1044: the right click on the detections pane, with the selected lines and the
  // window's menu. True when detections were removed or restored.
  bool RemoveOrRestore(const std::vector<std::size_t>& selectedLines,
                       const CRemoveRestoreMenuChooser& chooseFromMenu);
  // Command 1017's result: the import dialog's detections merged or saved, then the counter.
  bool ImportDetections(CImportRequest& request, IImportProgressWindow& progress);

  // Command 1005 (`ShowConfiguration`), around the configuration dialog the window runs: its
  // opening from the process-wide values and the first box, and its end. On OK (accepted
  // given) the box takes the new address, the settings file is written and the race-day dates
  // are set again; whatever the end, the counter and the day indicator are refreshed.
  void BeginConfiguration(CConfigDialogModel& dialog) const;
  void EndConfiguration(const CConfigDialogModel* accepted);
  // Command 1018 (`InsertManualDetection`), around the insertion dialog: false (the operator
  // told why) when no insertion is possible; the detector ids the dialog offers; the passing
  // recorded once the dialog ended with OK.
  bool BeginManualInsertion();
  std::vector<std::string> DetectorIds() const;
  void FinishManualInsertion(const CInsertTimeDialogModel& dialog);

  // Writes "######## " and the text to the log; with showBox, a message box too.
  void Alert(const std::string& text, bool showBox);

  CBoxStateView ShowBoxState() const;
  // Detections forwarded to Korvan-Pro, waiting for it, and given up, in this run.
  CForwardingCounts ForwardingCounts() const { return m_forwarder.Counts(); }
  // Valid detections of the list when the exit sequence emptied it (for the exit summary).
  int RecordedAtExit() const { return m_recordedAtExit; }
  // A sequence is under way that the operator waits for (the wait cursor).
  bool IsBusy() const { return m_busy; }
  // The box's thread runs (connecting, reading, or ending).
  bool IsBoxThreadRunning() const;
  CDetectionCounterState CounterState() const { return m_counter; }
  bool ConnectToggleOn() const { return m_connectToggleOn; }
  const std::string& Notice() const { return m_notice; }
  const std::string& DayIndicator() const { return m_dayIndicator; }
  const std::string& JournalPathOfRun() const { return m_journalPath; }
  bool DirectToggleOn() const { return m_directToggleOn; }
  int DirectImage() const { return m_directImage; }
  const CRunnerInfo& RunnerInfo() const { return m_runnerInfo; }
  // The text of the last balloon alert ("Attention"), shown near the direct toggle.
  const std::string& Balloon() const { return m_balloon; }

  CIpicoBox& Box() { return m_box; }
  CDetectionsPaneModel& DetectionsPane() { return m_detectionsPane; }
  CSummaryPaneModel& SummaryPane() { return m_summaryPane; }
  // The log pane's lines; whoever shows the log attaches it (AttachLogWindow).
  CLogPaneModel& LogPane() { return m_logPane; }

  // IBoxThreadHost (box thread; each call posts to the main thread)
  void PostBoxState(int boxNumber, int lost) override;
  void PostConnectAttempt(int boxNumber, bool connected, std::string alertText) override;
  void PostBoxThreadEnded(int boxNumber) override;
  void PostSound(int resource) override;
  std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& queue,
                                             CLastBoxDetectionList& cache,
                                             const std::string& logLabel,
                                             const std::string& linkLabel) override;
  // IRecordingEvents (any thread; sounds and the counter are handled on the main thread)
  void PlaySound(int resource) override;
  void RequestCounterRefresh() override;
  void ClearDetectionsPane() override;
  void ClearBoxCaches() override;
  void ForgetSpokenName() override;
  // IDirectConnectionHost (reader thread)
  void PostDirectStatus(int state) override;
  void PostDirectText(std::string line) override;
  // IFtpStatusSink (FTP worker)
  void OnFtpStatus(int state, const CFtpJob& job) override;
  // IPaneChangePoster (any thread)
  void PostPaneChange(EPane pane) override;

  // Runs fn on the main thread, from the event loop. Any thread.
  void PostCall(std::function<void()> fn);

  // At exit, a running FTP upload is given this long, then aborted.
  static constexpr std::chrono::seconds kExitFtpGrace{10};

 signals:
  void BoxStateChanged();
  // Open has read the window's settings and started everything: the window shows them.
  void Opened();
  void WaitCursorChanged(bool on);
  // Timer 22662: 100 ms after the opening, the configuration dialog is due (at every start).
  void ConfigurationDue();
  // A pane model changed; its view reads what is new (main thread).
  void PaneChanged(EPane pane);
  // The box thread has ended and its end was handled: restarting tells whether a new connect
  // window follows at once (after a loss). A thread that ends without a restart and without a
  // connection (its connect window ran out) leaves the box disconnected.
  void BoxThreadEnded(bool restarting);
  void ExitFinished();
  void CounterChanged();
  void DayIndicatorChanged();
  void NoticeShown(const QString& text);
  void DirectStateChanged();
  void RunnerInfoChanged();
  // The balloon "Attention" near the direct-connection toggle, for 4 seconds.
  void BalloonShown(const QString& text);

 protected:
  void customEvent(QEvent* event) override;

 private:
  void OnBoxStateMessage(int boxNumber, int lost);
  void OnConnectAttempt(bool connected, const std::string& alertText);
  void OnBoxThreadEnded(int boxNumber);
  // Starts the box thread; a failure is shown as "not connected" (it is logged already).
  bool StartBox(EBoxThreadStart start);
  // Asks the box thread to end; an operator's stop, so no restart follows a loss.
  void StopBox();
  void WhenBoxThreadEnded(std::function<void()> then);
  void FinishDisconnectAll();
  void SetBusy(bool busy);
  void ExitStep();
  void FinishExit();
  void RefreshDetectionCounter();
  void UpdateDays();
  void RestartRefreshTimer();
  void ShowNotice(const std::string& text);
  void OnDirectStatus(int state);
  void OnDirectText(const std::string& text);
  void SendOpeningQueries();
  void DropIncompatibleKorvan();
  void Speak(const std::string& text);
  void RunBackgroundExport();

  IOperatorPrompts& m_prompts;
  ISoundPlayer& m_sounds;
  std::string m_journalPath;
  CIpicoBox m_box;
  CDetectionsPaneModel m_detectionsPane;
  CSummaryPaneModel m_summaryPane;
  CLogPaneModel m_logPane;
  // The box thread's sequences.
  bool m_attempting = false;     // the connect command's attempt is under way
  bool m_stopAsked = false;      // the operator (or the exit) stopped the thread: no restart
  bool m_lostPending = false;    // a loss was reported; handled once the thread has ended
  bool m_disconnecting = false;  // DisconnectAll is under way
  std::vector<std::function<void()>> m_afterThreadEnded;
  std::vector<std::function<void()>> m_afterDisconnect;
  QTimer m_disconnectPause;
  bool m_busy = false;
  // The exit sequence.
  bool m_exiting = false;
  bool m_exitFinished = false;
  bool m_exitFtpAborted = false;
  int m_recordedAtExit = 0;
  std::chrono::steady_clock::time_point m_exitStart;
  QTimer m_exitStepTimer;
  CDetectionCounterState m_counter;
  bool m_connectToggleOn = false;
  std::string m_notice;
  std::string m_dayIndicator;
  const IKeyboardState* m_keyboard = nullptr;
  std::function<std::unique_ptr<ISpeechVoice>()> m_voiceFactory;
  std::unique_ptr<ISpeechVoice> m_voice;
  CDecodeState m_decodeState;  // holds the last spoken name
  CRaceLinkForwarder m_forwarder;
  bool m_directToggleOn = false;
  int m_directImage = 135;
  CRunnerInfo m_runnerInfo;
  std::string m_balloon;
  QTimer m_configurationTimer;
  QTimer m_daysTimer;
  QTimer m_counterTimer;
  QTimer m_pingTimer;
  QTimer m_openingQueriesTimer;
  QTimer m_versionTimer;
  QTimer m_backgroundExportTimer;
  QTimer m_forwardingTimer;
  QTimer m_journalTimer;
  // Last: its thread posts to this object, so it ends first.
  CBackgroundExportRunner m_exportRunner;
};
