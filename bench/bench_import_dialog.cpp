// The import and export dialogs under load (offscreen platform):
//  1. opening the lines export dialog over 200,000 recorded detections of 8 detectors (the
//     snapshot is taken as it opens), median of 5;
//  2. a 1,000,000-line box file searched and merged from the import dialog, driven as an
//     operator would: a heartbeat timer on the main thread measures its lateness throughout,
//     and the progress window is watched for how often it advances (its text or its bar).
//
//   bench_import_dialog [lines]   (default 1000000)
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "app/WindowIds.h"
#include "base/Log.h"
#include "detections/RecordedList.h"
#include "gui/MainWindow.h"
#include "gui/WidgetPrompts.h"
#include "gui/dialogs/DialogRunner.h"
#include "gui/dialogs/ExportLinesDialog.h"
#include "gui/dialogs/ImportDialog.h"
#include "gui/dialogs/ProgressDialog.h"
#include "gui/dialogs/TaskRunner.h"
#include "platform/KeyboardState.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the value at index p × (n − 1), truncated, of a sorted copy: with 5 values, p = 0.5 gives
// index 2, the middle; with 200 values, p = 0.99 gives index 197. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Returns the first top-level widget that is a progress dialog, or null when none is open.
CProgressDialog* ProgressWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* progress = dynamic_cast<CProgressDialog*>(widget)) return progress;
  }
  return nullptr;
}

// Runs the event loop (sleeping between events) until the condition holds.
template <typename Condition>
void RunUntil(Condition condition) {
  while (!condition()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// How often the progress window moved: the longest gap between two changes it showed, from
// its opening to its closing, per window.
struct CProgressWatch {
  // The QPointer turns null when the dialog is destroyed, which is how Look notices a window has
  // closed.
  QPointer<CProgressDialog> window;  // null once the window is gone
  bool watching = false;
  QString lastText;
  int lastValue = -1;
  Clock::time_point lastChange;
  std::vector<double> longestGaps;
  double gap = 0;
  int changes = 0;

  // When a watched window has gone, its longest gap is stored and watching stops. With no window
  // watched, any open one is picked up and its baseline reset. A gap is measured only when the
  // text or bar value changes, so the time after the last change before the window closes is not
  // counted.
  void Look(Clock::time_point now) {
    if (watching && window.isNull()) {
      longestGaps.push_back(gap);
      watching = false;
    }
    if (!watching && (window = ProgressWindow()) != nullptr) {
      watching = true;
      gap = 0;
      lastChange = now;
      lastText.clear();
      // A value of −1 makes the first look at a new window count as a change, with a gap of 0,
      // since lastChange was just set to now.
      lastValue = -1;
    }
    if (window == nullptr) return;
    const QString text = window->findChild<QLabel*>("ProgressText")->text();
    const int value = window->Bar()->value();
    if (text != lastText || value != lastValue) {
      gap = std::max(gap, Ms(now - lastChange));
      lastChange = now;
      lastText = text;
      lastValue = value;
      ++changes;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A non-numeric argument gives 0 from atoi and is raised to the floor of 1000 lines.
  const int lines = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1'000'000;
  // The platform must be chosen before QApplication is built.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CBenchFolder folder;
  SetLogFile(folder.path + "/bench.log");
  CWidgetPrompts prompts;
  // Prompts take scripted answers instead of waiting for an operator.
  CWidgetPrompts::UseScriptedAnswers(true);
  CSilentSoundPlayer sounds;
  CNoKeyboard keyboard;
  auto controller = std::make_unique<CMainController>(prompts, sounds, folder.path + "/j.dat");
  auto window = std::make_unique<CMainWindow>(*controller, prompts, keyboard);
  AttachLogWindow(&controller->LogPane());
  window->resize(1280, 760);
  window->show();
  controller->Open();
  QApplication::processEvents();

  // 1. The lines export dialog over 200,000 detections of 8 detectors.
  for (int i = 0; i < 200'000; ++i) {
    // Ten detections per second, so 200,000 span 20,000 s from 08:00; detectors cycle through 1 to
    // 8 and bibs through 1 to 5000.
    const CChrono at(8 * 3600 + i / 10, (i % 10) * 100);
    AddResult(std::to_string(1 + i % 8), std::to_string(1 + i % 5000), at, at, 0, false);
  }
  std::vector<double> openings;
  std::vector<double> filters;
  for (int run = 0; run < 5; ++run) {
    // The opening time covers the construction, show and one pass of pending events.
    const Clock::time_point start = Clock::now();
    CExportLinesDialog dialog(window.get(), prompts);
    dialog.show();
    QApplication::processEvents();
    openings.push_back(Ms(Clock::now() - start));
    dialog.DeltaEdit()->setText("00:00:30");
    const Clock::time_point filter = Clock::now();
    dialog.Button("Filtrer")->click();
    // The filter runs off the main thread, so the loop keeps handling events until the dialog
    // stops being busy.
    RunUntil([&] { return !dialog.Busy(); });
    filters.push_back(Ms(Clock::now() - filter));
    dialog.close();
  }
  ClearResults();

  // 2. The import of a box file of `lines` lines.
  const std::string path = folder.path + "/box.csv";
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < lines; ++i) {
      // One read every 10 ms: 1,000,000 lines end 9,999.99 s after 08:00, at 10:46:39.990; chips
      // cycle from 5000 to 9999.
      const int ms = 8 * 3600 * 1000 + i * 10;
      std::fprintf(file, "%d;12/06/2026 %02d:%02d:%02d.%03d;1;2;3;4\r\n", 5000 + i % 5000,
                   ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    }
    std::fclose(file);
  }
  std::vector<double> lateness;
  CProgressWatch watch;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(10);
  Clock::time_point last = Clock::now();
  // Each beat records how late it came against its 10 ms interval, for example 4 ms for a beat 14
  // ms after the last, then lets the watch look at the progress window.
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    lateness.push_back(Ms(now - last) - 10.0);
    last = now;
    watch.Look(now);
  });
  double searchMs = 0;
  // Drives the import dialog as an operator would: it sets the date and file, times the search,
  // selects the first box, and queues a yes for the next prompt before clicking Importer.
  DialogRunner::QueueScript([&](QDialog& shown) {
    auto& dialog = dynamic_cast<CImportDialog&>(shown);
    dialog.DateEdit()->setDate(QDate(2026, 6, 12));
    dialog.FileEdit()->setText(QString::fromStdString(path));
    const Clock::time_point start = Clock::now();
    dialog.Button("Rechercher")->click();
    RunUntil([&] { return !dialog.Searching(); });
    searchMs = Ms(Clock::now() - start);
    dialog.BoxList()->setCurrentIndex(0);
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Importer")->click();
  });
  heartbeat.start();
  // Reset so the first lateness is not counted from the earlier part of the run.
  last = Clock::now();
  const Clock::time_point start = Clock::now();
  window->CommandButton(kCmdImport)->click();
  // The merge time is counted from when the click returns until no task is running.
  const Clock::time_point mergeStart = Clock::now();
  RunUntil([] { return RunningTasks() == 0; });
  const Clock::time_point end = Clock::now();
  // Each look closes out at most one window that has gone, so a second look records a window that
  // the first one picked up.
  watch.Look(end);
  watch.Look(end);
  heartbeat.stop();

  std::printf(
      "lines export dialog opened over 200000 detections, 8 detectors: median %.0f ms"
      " (of 5: %.0f %.0f %.0f %.0f %.0f)\n",
      Percentile(openings, 0.5), openings[0], openings[1], openings[2], openings[3], openings[4]);
  std::printf("its Filtrer over those detections (off the main thread): median %.0f ms\n",
              Percentile(filters, 0.5));
  std::printf("import of %d lines: search %.0f ms, merge %.0f ms, total %.0f ms; %d recorded\n",
              lines, searchMs, Ms(end - mergeStart), Ms(end - start), ValidResultCount());
  std::printf("main-thread lateness ms: p50 %.2f  p99 %.2f  max %.2f (%zu beats)\n",
              Percentile(lateness, 0.5), Percentile(lateness, 0.99),
              lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()),
              lateness.size());
  std::printf("progress windows: %zu; longest time without an advance per window (ms):",
              watch.longestGaps.size());
  for (const double gap : watch.longestGaps) std::printf(" %.0f", gap);
  std::printf(" (%d changes seen)\n", watch.changes);

  // 3. The same import stopped a fifth of the way through the merge: from the click on Stop
  //    to the task's end.
  ClearResults();
  // The same steps, except that the date and file are not set again.
  DialogRunner::QueueScript([&](QDialog& shown) {
    auto& dialog = dynamic_cast<CImportDialog&>(shown);
    dialog.Button("Rechercher")->click();
    RunUntil([&] { return !dialog.Searching(); });
    dialog.BoxList()->setCurrentIndex(0);
    CWidgetPrompts::QueueAnswer(true);
    dialog.Button("Importer")->click();
  });
  heartbeat.start();
  window->CommandButton(kCmdImport)->click();
  // The progress window open right after the click is the one whose bar is watched and whose Stop
  // is pressed.
  CProgressDialog* merging = ProgressWindow();
  // Waits until the bar reaches 200, or does not wait at all if no progress window was found.
  RunUntil([&] { return merging == nullptr || merging->Bar()->value() >= 200; });
  const Clock::time_point stopAt = Clock::now();
  if (merging != nullptr) merging->StopButton()->click();
  RunUntil([] { return RunningTasks() == 0; });
  // Time from the click on Stop until no task is running.
  const double stopMs = Ms(Clock::now() - stopAt);
  heartbeat.stop();
  std::printf(
      "import stopped by its Stop button after %d of %d detections: ended %.1f ms after "
      "the click\n",
      ValidResultCount(), lines, stopMs);
  // The window, built over the controller, is destroyed first; the log window is detached only
  // after both are gone.
  controller->Exit(true);
  window.reset();
  controller.reset();
  DetachLogWindow();
  return 0;
}
