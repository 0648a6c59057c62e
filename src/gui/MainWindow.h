#pragma once

#include <QMainWindow>
#include <QTimer>
#include <map>
#include <string>

#include "detections/DetectionsPane.h"
#include "detections/SummaryPane.h"
#include "gui/PaneRows.h"

class CMainController;
class IKeyboardState;
class IOperatorPrompts;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;
class QMenu;
class QPushButton;
class QToolButton;

// The operator's window: a thin view over the main controller. It shows the controller's state
// (box state, toggles, counter, runner fields, day indicator, the three panes) and forwards
// every command; the behaviour itself is the controller's. Closing it runs the exit sequence
// (no question while Ctrl is held); it closes for good once the sequence has ended.
class CMainWindow : public QMainWindow {
 public:
  CMainWindow(CMainController& controller, IOperatorPrompts& prompts,
              const IKeyboardState& keyboard, QWidget* parent = nullptr);

  // Brings the window to the front without moving or sizing it ("WM_KV_POPFRONT").
  void BringToFront();
  // The placement of the last run, when the settings hold one; then shown.
  void RestorePlacementAndShow();

  // For tests and the demo's screenshot: the controls by their role.
  QTreeView* DetectionsView() const { return m_detectionsView; }
  QTreeView* SummaryView() const { return m_summaryView; }
  QTreeView* LogView() const { return m_logView; }
  QPushButton* ConnectToggle() const { return m_connectToggle; }
  QToolButton* DirectToggle() const { return m_directToggle; }
  QToolButton* BoxStateButton() const { return m_boxState; }
  QComboBox* LevelList() const { return m_levelList; }
  QLabel* CounterText() const { return m_counter; }
  QCheckBox* LogDetectionsBox() const { return m_logDetections; }
  QCheckBox* ScrollDetectionsBox() const { return m_scrollDetections; }
  QLineEdit* RunnerField() const { return m_runner; }
  QLineEdit* TimeField() const { return m_time; }
  QLineEdit* RankField() const { return m_rank; }
  QLabel* DayIndicator() const { return m_days; }
  // The button of a command, by its id (1007, 1008, 1009, 1011, 1012, 1017, 1018, 1005, and
  // 0 for the two exports: kCmdExportLines, kCmdExportDetections), or null.
  QPushButton* CommandButton(int id) const;
  // The box pop-up menu as it would open now (Connect, Disconnect), or null when the box is
  // not configured.
  QMenu* BoxMenu();
  // The text of the last balloon ("Attention") and of the last notice shown on the connect
  // button.
  const QString& LastBalloon() const { return m_lastBalloon; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* MakeTopRow();
  QWidget* MakePanes();
  QWidget* MakeBottomRow();
  void MakeMenus();
  QPushButton* AddCommandButton(QLayout* layout, int id, const QString& caption,
                                void (CMainWindow::*slot)());
  void Refresh();
  void RefreshBoxState();
  void RefreshDirectState();
  void RefreshCounter();
  void RefreshRunner();
  void OnPaneChanged(int pane);
  void FollowPane(EPane pane);
  void OnNotice(const QString& text);
  void ShowBalloon(const QString& text);
  void OnDetectionsContextMenu(const QPoint& position);
  void OnBoxStateClicked();
  void ShowAbout();
  void SavePlacement();

  // Commands.
  // 1005 and timer 22662: the configuration dialog; one at a time.
  void ShowConfiguration();
  // 1018: the manual insertion dialog.
  void CommandInsertDetection();
  void CommandExportAll();
  void CommandForgetAll();
  void CommandClearLog();
  void CommandClearDetections();
  void CommandClearSummary();
  void CommandImport();
  void CommandExportLines();
  void CommandExportDetections();

  CMainController& m_controller;
  IOperatorPrompts& m_prompts;
  const IKeyboardState& m_keyboard;
  CPaneRows<CDetectionItem>* m_detectionRows = nullptr;
  CPaneRows<CSummaryItem>* m_summaryRows = nullptr;
  CPaneRows<std::string>* m_logRows = nullptr;
  QTreeView* m_detectionsView = nullptr;
  QTreeView* m_summaryView = nullptr;
  QTreeView* m_logView = nullptr;
  QToolButton* m_boxState = nullptr;
  QPushButton* m_connectToggle = nullptr;
  QToolButton* m_directToggle = nullptr;
  QLineEdit* m_runner = nullptr;
  QLineEdit* m_time = nullptr;
  QLineEdit* m_rank = nullptr;
  QLabel* m_days = nullptr;
  QLabel* m_counter = nullptr;
  QLabel* m_version = nullptr;
  QComboBox* m_levelList = nullptr;
  QCheckBox* m_logDetections = nullptr;
  QCheckBox* m_scrollDetections = nullptr;
  QMenu* m_boxMenu = nullptr;
  QAction* m_boxMenuConnect = nullptr;
  QAction* m_boxMenuDisconnect = nullptr;
  std::map<int, QPushButton*> m_buttons;
  QString m_lastBalloon;
  QTimer m_paneRefresh;
  int m_dirtyPanes = 0;  // one bit per pane waiting to be drawn
  bool m_closing = false;
  bool m_configurationOpen = false;
  bool m_followingScroll = false;
};
