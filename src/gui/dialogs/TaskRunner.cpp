#include "gui/dialogs/TaskRunner.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <set>
#include <utility>

#include "gui/dialogs/ProgressDialog.h"

namespace {

int g_running = 0;

struct CRun {
  std::unique_ptr<CBackgroundTask> task;
  QPointer<CProgressDialog> window;
};

std::set<CRun*>& Runs() {
  static std::set<CRun*> runs;
  return runs;
}

// When the program quits with a task still running (the operator quit during an import), its
// end will never be delivered: the task is stopped and waited for here, so no thread outlives
// the recording it writes to. An import stops within 100 detections, an export ends with its
// last file.
void StopRunsAtQuit() {
  static bool connected = false;
  if (connected) return;
  connected = true;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    for (CRun* run : std::exchange(Runs(), {})) {
      run->task.reset();
      delete run->window.data();
      delete run;
      --g_running;
    }
  });
}

}  // namespace

void RunWithProgress(QWidget* parent, const QString& title, bool blockParent, bool canStop,
                     CBackgroundTask::Work work, std::function<void()> done) {
  StopRunsAtQuit();
  ++g_running;
  auto* run = new CRun;  // freed by the finishing call below, or at quit
  Runs().insert(run);
  // The end comes while the event loop runs, whatever window has gone meanwhile.
  run->task = std::make_unique<CBackgroundTask>(
      QCoreApplication::instance(), std::move(work), [run, done = std::move(done)] {
        Runs().erase(run);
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
