#include "app/BackgroundTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "platform/HandOff.h"

namespace {

// The end of a task, posted by its thread.
class CTaskEndEvent : public QEvent {
 public:
  explicit CTaskEndEvent(std::function<void()> end) : QEvent(Type()), m_end(std::move(end)) {}
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  std::function<void()> Take() { return std::move(m_end); }

 private:
  std::function<void()> m_end;
};

}  // namespace

// Lives on the main thread from the task's start until after its thread has ended, so the
// thread always posts to a live object; runs the end while the task's context lives.
class CTaskEndReceiver : public QObject {
 public:
  explicit CTaskEndReceiver(QObject* context) : m_context(context) {}
  bool Ending() const { return m_ending; }

 protected:
  void customEvent(QEvent* event) override {
    // Everything the task's thread wrote, the event's own fields included, is ours from here.
    HandOffAcquire(event);
    if (event->type() != CTaskEndEvent::Type()) return;
    std::function<void()> end = static_cast<CTaskEndEvent*>(event)->Take();
    if (!m_context || !end) return;
    m_ending = true;
    end();
    m_ending = false;
  }

 private:
  QPointer<QObject> m_context;
  bool m_ending = false;
};

void CTaskProgress::SetText(std::string text) {
  std::lock_guard lock(m_mutex);
  m_text = std::move(text);
}

std::string CTaskProgress::Text() const {
  std::lock_guard lock(m_mutex);
  return m_text;
}

void CTaskProgress::SetTitle(std::string title) {
  std::lock_guard lock(m_mutex);
  m_title = std::move(title);
}

std::string CTaskProgress::Title() const {
  std::lock_guard lock(m_mutex);
  return m_title;
}

CBackgroundTask::CBackgroundTask(QObject* context, Work work, std::function<void()> finished)
    : m_receiver(new CTaskEndReceiver(context)) {
  m_thread = std::thread(
      [this, receiver = m_receiver, work = std::move(work), finished = std::move(finished)] {
        work(m_progress);
        m_workDone.store(true);
        auto* event = new CTaskEndEvent(finished);
        HandOffRelease(event);
        QCoreApplication::postEvent(receiver, event);
      });
}

CBackgroundTask::~CBackgroundTask() {
  m_progress.RequestStop();
  if (m_thread.joinable()) m_thread.join();
  // An end still queued goes with the receiver. Inside the receiver's own end call (the end
  // destroys its task), later.
  if (m_receiver->Ending()) {
    m_receiver->deleteLater();
  } else {
    delete m_receiver;
  }
}
