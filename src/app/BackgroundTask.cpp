#include "app/BackgroundTask.h"

#include <QMetaObject>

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

CBackgroundTask::CBackgroundTask(QObject* context, Work work, std::function<void()> finished) {
  QPointer<QObject> target(context);
  m_thread =
      std::thread([this, target, work = std::move(work), finished = std::move(finished)]() mutable {
        work(m_progress);
        m_workDone.store(true);
        // Queued to the context's thread: a context destroyed meanwhile drops the call.
        if (target) QMetaObject::invokeMethod(target, std::move(finished), Qt::QueuedConnection);
      });
}

CBackgroundTask::~CBackgroundTask() {
  m_progress.RequestStop();
  if (m_thread.joinable()) m_thread.join();
}
