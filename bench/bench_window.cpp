// The window under a live race (offscreen platform): with "BLogDetections" on, a box streams
// 500 detections per second; a heartbeat timer on the main thread measures its lateness, each
// detection's line is timed from the moment the box sent it to the moment the detections pane
// shows it, and the resident memory is sampled (the panes' purge rules keep it flat). First,
// the time from nothing to the window shown, with a 20,000-row chip table.
//
//   bench_window [seconds]   (default 60)
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "gui/MainWindow.h"
#include "platform/KeyboardState.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedPrompts.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRatePerSecond = 500;
constexpr int kTableRows = 20000;
constexpr int kFirstChip = 100000;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(256, '\n');
  }
  return 0;
}

std::string TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// The box: one detection every 2 ms; the send time of each chip is kept for the pane's clock.
struct CFeeder {
  std::mutex mutex;
  std::map<int, Clock::time_point> sentAt;  // by bib (chip kFirstChip + n wears bib n + 1)
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};

  void Run(CLoopbackServer& box) {
    if (!box.Accept(std::chrono::seconds(20))) return;
    const std::string date = TodayDate();
    const auto period = std::chrono::microseconds(1000000 / kRatePerSecond);
    Clock::time_point next = Clock::now();
    for (int i = 0; !stop; ++i) {
      const int runner = i % kTableRows;
      const int second = 36000 + i / 50;
      char moment[64];
      std::snprintf(moment, sizeof moment, "%s %02d:%02d:%02d.%03d", date.c_str(), second / 3600,
                    second / 60 % 60, second % 60, (i % 50) * 20);
      const std::string line = "[{\"Chip\":" + std::to_string(kFirstChip + runner) +
                               ",\"Moment\":\"" + moment +
                               "\",\"TimingPoint\":\"Live\",\"Type\":2}]\r\n";
      {
        std::lock_guard lock(mutex);
        sentAt[runner + 1] = Clock::now();
      }
      if (!box.Send(line)) return;
      ++sent;
      next += period;
      std::this_thread::sleep_until(next);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  CBenchFolder folder;
  SetLogFile(folder.path + "/bench.log");
  {
    std::ofstream table(folder.path + "/ChipTable.dtb", std::ios::binary);
    for (int n = 0; n < kTableRows; ++n) table << (n + 1) << '\t' << (kFirstChip + n) << "\r\n";
  }
  CLoopbackServer box;
  WriteTextSetting("IpicoBoxes", "BoxHost0", "127.0.0.1");
  WriteIntSetting("IpicoBoxes", "BoxPort0", box.Port());
  WriteTextSetting("IpicoBoxes", "BoxIdDetector0", "1");
  WriteIntSetting("Settings", "BLogDetections", 1);
  WriteIntSetting("Settings", "BScrollDetections", 1);
  WriteIntSetting("Settings", "GTSenseBeepDetections", 0);
  AppSettings().GTSenseIgnoreInputMsDelta = 0;

  // Nothing to the window shown: controller, window, opening (the chip table), first paint.
  const Clock::time_point startOpen = Clock::now();
  CScriptedPrompts prompts;
  CSilentSoundPlayer sounds;
  CNoKeyboard keyboard;
  auto controller = std::make_unique<CMainController>(prompts, sounds, folder.path + "/j.dat");
  auto window = std::make_unique<CMainWindow>(*controller, prompts, keyboard);
  AttachLogWindow(&controller->LogPane());
  window->resize(1280, 760);
  window->show();
  controller->Open();
  QApplication::processEvents();
  window->grab();  // one whole paint
  const double openMs = Ms(Clock::now() - startOpen);

  CFeeder feeder;
  std::thread feed([&] { feeder.Run(box); });
  controller->BoxMenuConnect();

  std::vector<double> lateness;
  std::vector<double> shownAfter;
  std::vector<long> memory;
  QAbstractItemModel* rows = window->DetectionsView()->model();
  QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) {
                     const Clock::time_point now = Clock::now();
                     std::lock_guard lock(feeder.mutex);
                     for (int row = first; row <= last; ++row) {
                       const std::string text = rows->index(row, 0).data().toString().toStdString();
                       const std::size_t mark = text.rfind("# ");
                       if (mark == std::string::npos) continue;
                       const auto it = feeder.sentAt.find(std::atoi(text.c_str() + mark + 2));
                       if (it != feeder.sentAt.end()) shownAfter.push_back(Ms(now - it->second));
                     }
                   });
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(10);
  Clock::time_point last = Clock::now();
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    lateness.push_back(Ms(now - last) - 10.0);
    last = now;
  });
  QTimer sampler;
  sampler.setInterval(std::chrono::seconds(10));
  QObject::connect(&sampler, &QTimer::timeout, [&] { memory.push_back(ResidentKiB()); });
  heartbeat.start();
  sampler.start();
  // exit(), not quit(): quit() asks the window to close, which the window answers with its
  // own exit sequence.
  QTimer::singleShot(std::chrono::seconds(seconds), &app, [&app] { QApplication::exit(0); });
  app.exec();
  heartbeat.stop();
  // BENCH_WINDOW_GRAB=file.png keeps a picture of the window as the race ends.
  if (const char* grabTo = std::getenv("BENCH_WINDOW_GRAB")) window->grab().save(grabTo);
  feeder.stop = true;
  box.CloseClient();
  feed.join();

  std::printf("window shown %.0f ms after the start, with a %d-row chip table\n", openMs,
              kTableRows);
  std::printf("box sent %d detections in %d s; detections pane lines %d\n", feeder.sent.load(),
              seconds, rows->rowCount());
  std::printf("main-thread lateness ms: p50 %.2f  p99 %.2f  max %.2f (%zu beats)\n",
              Percentile(lateness, 0.5), Percentile(lateness, 0.99),
              lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()),
              lateness.size());
  std::printf("sent -> shown in the pane ms: p50 %.1f  p99 %.1f (%zu lines)\n",
              Percentile(shownAfter, 0.5), Percentile(shownAfter, 0.99), shownAfter.size());
  std::printf("resident memory every 10 s (KiB):");
  for (const long kib : memory) std::printf(" %ld", kib);
  std::printf("\n");
  controller->Exit(true);
  QObject::connect(controller.get(), &CMainController::ExitFinished, &app,
                   [] { QApplication::exit(0); });
  if (!controller->IsExitFinished()) app.exec();
  window.reset();
  controller.reset();
  DetachLogWindow();
  return 0;
}
