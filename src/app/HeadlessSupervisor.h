#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>

class CMainController;

// A course point without a screen has nobody to press "connect": this keeps both links
// trying for as long as the program runs, and says on standard output (and in the log, at
// level 0) each time a link comes, goes or is tried again. The window leaves both to the
// operator.
class CHeadlessSupervisor : public QObject {
  Q_OBJECT

 public:
  // The pause between a connect window that ran out (or a lost race-management link) and
  // the next try.
  static constexpr std::chrono::seconds kRetryPause{10};

  CHeadlessSupervisor(CMainController& controller, bool direct, QObject* parent = nullptr);

  // Connects the box and, with direct, the race-management link.
  void Start();
  // The line printed at the end of the run.
  std::string ExitSummary() const;

 private:
  void OnBoxState();
  void OnBoxThreadEnded(bool restarting);
  void RetryBox();
  void OnDirectState();
  void RetryDirect();
  std::string BoxName() const;
  std::string DirectName() const;

  CMainController& m_controller;
  bool m_direct;
  bool m_boxConnected = false;
  bool m_directConnected = false;
  bool m_directDownReported = false;
  bool m_restartingDirect = false;
  QTimer m_boxRetry;
  QTimer m_directRetry;
};
