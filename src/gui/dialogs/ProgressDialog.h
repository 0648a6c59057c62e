#pragma once

#include <QDialog>
#include <QTimer>

class CTaskProgress;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a long task: its text, a bar, the count and a stop button. It reads
// the task's progress every 50 ms on the main thread; "Stop" asks the task to stop. It never
// runs an event loop of its own: the task's end closes it.
class CProgressDialog : public QDialog {
 public:
  CProgressDialog(QWidget* parent, const QString& title, CTaskProgress& progress,
                  bool canStop = true);

  QProgressBar* Bar() const { return m_bar; }
  QLabel* CountLabel() const { return m_count; }
  QPushButton* StopButton() const { return m_stop; }
  // Reads the progress now (also done by the timer).
  void Poll();

 protected:
  void reject() override;  // Escape or closing the window stops the task, as "Stop" does

 private:
  CTaskProgress& m_progress;
  QLabel* m_text = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_count = nullptr;
  QPushButton* m_stop = nullptr;
  QTimer m_poll;
};
