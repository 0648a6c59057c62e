#include "gui/dialogs/TaskRunner.h"

#include <QApplication>
#include <QPointer>
#include <memory>

#include "gui/dialogs/ProgressDialog.h"

namespace {

int g_running = 0;

struct CRun {
  std::unique_ptr<CBackgroundTask> task;
  QPointer<CProgressDialog> window;
};

}  // namespace

void RunWithProgress(QWidget* parent, const QString& title, bool blockParent, bool canStop,
                     CBackgroundTask::Work work, std::function<void()> done) {
  ++g_running;
  auto* run = new CRun;  // freed by the finishing call below
  // The application outlives every window: the finishing call always comes.
  run->task = std::make_unique<CBackgroundTask>(
      QCoreApplication::instance(), std::move(work), [run, done = std::move(done)] {
        std::unique_ptr<CRun> owned(run);
        delete owned->window.data();
        owned->task.reset();  // the work has returned: the join is immediate
        --g_running;
        if (done) done();
      });
  run->window = new CProgressDialog(parent, title, run->task->Progress(), canStop);
  run->window->setWindowModality(blockParent ? Qt::WindowModal : Qt::NonModal);
  run->window->show();
}

int RunningTasks() {
  return g_running;
}
