#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

#include "boxes/BoxThreadHost.h"
#include "boxes/IpicoBox.h"
#include "detections/DetectionCounter.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordingEvents.h"
#include "detections/SummaryPane.h"

class IOperatorPrompts;
class ISoundPlayer;

// What the box state image shows: its resource number and its tooltip.
struct CBoxStateView {
  int image = 0;
  std::string tooltip;
};

// Everything the main window does that is not drawing: the box and its thread, the timers,
// the posted messages, the operator's commands, the sounds and the exit sequence. The window
// shows its state and forwards commands; the headless mode drives it alone.
class CMainController : public QObject, public IBoxThreadHost, public IRecordingEvents {
  Q_OBJECT

 public:
  CMainController(IOperatorPrompts& prompts, ISoundPlayer& sounds, std::string journalPath,
                  QObject* parent = nullptr);
  ~CMainController() override;

  // The opening steps that do not draw: settings of the window, the box configuration, the
  // start entries of the log file, the journal, the chip table, the day indicator, timers.
  void Open();

  // Command 1001: connect the boxes, or disconnect them when the link is active.
  void ConnectCommand();
  // Command 1113: the toggle was switched to pressed (true) or released (false).
  void ConnectToggle(bool pressed);
  // Commands 1125 and 1126 of the box menu.
  void BoxMenuConnect();
  void BoxMenuDisconnect();
  // The exit sequence; false when the operator keeps the program running. skipQuestion
  // stands for the Ctrl key held (and for a stop by signal): no sound, no question.
  bool Exit(bool skipQuestion);
  void DisconnectAll();

  // Writes "######## " and the text to the log; with showBox, a message box too.
  void Alert(const std::string& text, bool showBox);

  CBoxStateView ShowBoxState() const;
  CDetectionCounterState CounterState() const { return m_counter; }
  bool ConnectToggleOn() const { return m_connectToggleOn; }
  const std::string& Notice() const { return m_notice; }
  const std::string& DayIndicator() const { return m_dayIndicator; }
  const std::string& JournalPathOfRun() const { return m_journalPath; }

  CIpicoBox& Box() { return m_box; }
  CDetectionsPaneModel& DetectionsPane() { return m_detectionsPane; }
  CSummaryPaneModel& SummaryPane() { return m_summaryPane; }

  // IBoxThreadHost (box thread)
  void PostBoxState(int boxNumber, int lost) override;
  void PlaySound(int resource) override;  // also IRecordingEvents
  std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& queue,
                                             CLastBoxDetectionList& cache,
                                             const std::string& logLabel,
                                             const std::string& linkLabel) override;
  // IRecordingEvents (any thread)
  void RequestCounterRefresh() override;
  void ClearDetectionsPane() override;
  void ClearBoxCaches() override;
  void ForgetSpokenName() override;

 signals:
  void BoxStateChanged();
  void CounterChanged();
  void DayIndicatorChanged();
  void NoticeShown(const QString& text);

 protected:
  void customEvent(QEvent* event) override;

 private:
  void OnBoxStateMessage(int boxNumber, int lost);
  void RefreshDetectionCounter();
  void UpdateDays();
  void RestartRefreshTimer();
  void ShowNotice(const std::string& text);
  void StopBoxThreadPumping();

  IOperatorPrompts& m_prompts;
  ISoundPlayer& m_sounds;
  std::string m_journalPath;
  CIpicoBox m_box;
  CDetectionsPaneModel m_detectionsPane;
  CSummaryPaneModel m_summaryPane;
  CDetectionCounterState m_counter;
  bool m_connectToggleOn = false;
  std::string m_notice;
  std::string m_dayIndicator;
  std::string m_lastSpokenName;
  QTimer m_daysTimer;
  QTimer m_counterTimer;
};
