/*
 * Runs the export and import commands. The export dialogs run modally and finish inside their
 * command. The import dialog only collects a request; a worker thread then imports through
 * RunWithProgress, while the window stays usable. Prompts raised during the import are deferred
 * and shown in the task's end callback. A file-wide flag, checked against the count of running
 * tasks, stops a second import from starting.
 */
#include "gui/dialogs/DialogCommands.h"

#include <memory>

#include "app/DeferredPrompts.h"
#include "app/MainController.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/ExportDetectionsDialog.h"
#include "gui/dialogs/ExportLinesDialog.h"
#include "gui/dialogs/ImportDialog.h"
#include "gui/dialogs/TaskRunner.h"

namespace {

// Set when an import task starts and cleared in its end callback.
bool g_importRunning = false;

// The import's progress window as ImportBoxDetections sees it, on the worker thread.
class CTaskImportProgress : public IImportProgressWindow {
 public:
  // Forwards the import's progress calls to the task's progress; Close does nothing.
  explicit CTaskImportProgress(CTaskProgress& progress) : m_progress(progress) {}
  void Open(const std::string& title) override { m_progress.SetTitle(title); }
  void SetText(const std::string& text) override { m_progress.SetText(text); }
  void SetCount(int done, int total) override { m_progress.SetCount(done, total); }
  bool StopPressed() override { return m_progress.StopRequested(); }
  void Close() override {}

 private:
  CTaskProgress& m_progress;
};

}  // namespace

void RunExportLinesCommand(QWidget* window, IOperatorPrompts& prompts) {
  CExportLinesDialog dialog(window, prompts);
  DialogRunner::Run(dialog);
}

void RunExportDetectionsCommand(QWidget* window, IOperatorPrompts& prompts) {
  CExportDetectionsDialog dialog(window, prompts);
  DialogRunner::Run(dialog);
}

bool ImportRunning() {
  // A task stopped at quit never delivers its end: the count of tasks tells.
  return g_importRunning && RunningTasks() > 0;
}

void RunImportCommand(QWidget* window, CMainController& controller, IOperatorPrompts& prompts) {
  // A second import command while one is running returns without a word.
  if (ImportRunning()) return;
  // The request is shared with the worker lambda, so it stays alive after this function returns.
  auto request = std::make_shared<CImportRequest>();
  {
    CImportDialog dialog(window, prompts, [&controller] { controller.PlaySound(kSoundBalloon); });
    const int result = DialogRunner::Run(dialog);
    // Any other result, such as Cancel, ends the command before a task starts.
    if (result != kImportMerge && result != kImportSave) return;
    *request = dialog.Model().TakeRequest(result, AppSettings().BAbsClock.load());
  }
  // Prompts raised by ImportBoxDetections on the worker collect here and are shown in the end
  // callback.
  auto deferred = std::make_shared<CDeferredPrompts>();
  g_importRunning = true;
  // Modeless: the window keeps showing the race while the detections go in.
  RunWithProgress(
      window, QString(), false, true,
      [request, deferred](CTaskProgress& progress) {
        CTaskImportProgress shown(progress);
        ImportBoxDetections(*request, shown, *deferred);
      },
      [&controller, &prompts, deferred] {
        g_importRunning = false;
        deferred->ShowTo(prompts);
        controller.RequestCounterRefresh();
      });
}
