// Main-thread responsiveness under a live race: a heartbeat timer on the main thread measures
// its own lateness while a box streams 500 detections per second, a background export of
// 200,000 detections with zip runs, and an FTP upload to a real server (pyftpdlib, throttled)
// is under way. Then the exit sequence, and how long the main thread was held by it.
//
//   bench_main_thread [seconds]   (default 75: the background export runs once, after 61 s)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "ftp/FtpJob.h"
#include "ftp/FtpQueue.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedPrompts.h"

namespace {

using Clock = std::chrono::steady_clock;

// These 200,000 detections are in the list before the race starts, so the background export has
// them to write; at the end this count is subtracted from ValidResultCount so that only the live
// detections are reported.
constexpr int kPrefilled = 200000;
constexpr int kDetectors = 8;
constexpr int kRunners = 5000;
constexpr int kRatePerSecond = 500;
// Lateness is the gap between two beats minus this period, so a beat that comes 13 ms after the
// one before reads as 3 ms late, and an early beat reads as negative.
constexpr auto kHeartbeat = std::chrono::milliseconds(10);

// pyftpdlib serving root, uploads read at `throttle` bytes per second.
struct CFtpServerProcess {
  // Forks the server with its standard output going into a pipe, and takes the first integer the
  // child writes there as the port. If the pipe, the exec or that read fails, port stays 0, and
  // main checks for that.
  CFtpServerProcess(const std::string& root, int throttle) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    // In the child, stderr goes to /dev/null so that nothing but the port line comes through;
    // _exit(127) is reached only if execl fails.
    if (pid == 0) {
      ::dup2(out[1], 1);
      std::freopen("/dev/null", "w", stderr);
      ::close(out[0]);
      const std::string rate = std::to_string(throttle);
      ::execl("/usr/bin/python3", "python3", LUMETRA_SOURCE_DIR "/tests/ftp/ftp_test_server.py",
              "--root", root.c_str(), "--user", "bench", "--password", "bench", "--throttle",
              rate.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // fclose on the stream also closes out[0], so the read end is never closed twice.
    std::FILE* lines = ::fdopen(out[0], "r");
    if (lines != nullptr && std::fscanf(lines, "%d", &port) != 1) port = 0;
    if (lines != nullptr) std::fclose(lines);
  }
  ~CFtpServerProcess() {
    // pid is -1 when the pipe or the fork failed; waitpid after the kill reaps the child so none
    // is left behind.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  int port = 0;
};

std::string TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// The box: one detection line every 2 ms, on an absolute schedule.
void FeedBox(CLoopbackServer& box, const std::atomic<bool>& stop, std::atomic<int>& sent) {
  // Waits up to 20 s for the controller's connection from BoxMenuConnect; if none comes, the
  // feeder ends without sending anything.
  if (!box.Accept(std::chrono::seconds(20))) return;
  const std::string date = TodayDate();
  // 1,000,000 / 500 gives 2000 µs between lines.
  const auto period = std::chrono::microseconds(1000000 / kRatePerSecond);
  // Each wake-up time is the previous one plus the period, not now plus the period, so a late
  // wake-up does not push back the lines after it and the rate stays 500 per second on average.
  Clock::time_point next = Clock::now();
  for (int i = 0; !stop; ++i) {
    // Moments start at 10:00:00 (36000 s), 50 lines per second and 20 ms apart: i = 123 gives
    // second 36002 and 460 ms, which is "10:00:02.460".
    const int second = 36000 + i / 50;
    char moment[64];
    std::snprintf(moment, sizeof moment, "%s %02d:%02d:%02d.%03d", date.c_str(), second / 3600,
                  second / 60 % 60, second % 60, (i % 50) * 20);
    const std::string line = "[{\"Chip\":" + std::to_string(100000 + i) + ",\"Moment\":\"" +
                             moment + "\",\"TimingPoint\":\"Live\",\"Type\":2}]\r\n";
    // A failed send, as after box.CloseClient at the end, ends the feed even while the feeder is
    // waiting on stop.
    if (!box.Send(line)) return;
    ++sent;
    next += period;
    std::this_thread::sleep_until(next);
  }
}

// Takes a copy so that the caller's order is kept, and picks the index p*(n-1) rounded down: with
// 101 values, p 0.99 takes the sorted value at index 99. An empty vector gives 0.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

void Prefill() {
  for (int i = 0; i < kPrefilled; ++i) {
    // 20 detections per second from 08:00:00, 50 ms apart, up to 10:46:39.950; the detector cycles
    // Split0 to Split7, and the bib steps once every 8 detections through 1 to 5000, so i = 8 to
    // 15 all carry bib 2.
    CChrono timeOfDay(8 * 3600 + i / 20, static_cast<uint16_t>((i % 20) * 50));
    AddResult("Split" + std::to_string(i % kDetectors),
              std::to_string(1 + (i / kDetectors) % kRunners), timeOfDay, timeOfDay, 0, false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // atoi of text that is not a number gives 0, which is raised to the 5 s minimum.
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 75;
  QCoreApplication app(argc, argv);
  CBenchFolder folder;
  SetLogFile(folder.path + "/bench.log");

  const std::string serverRoot = folder.path + "/server";
  std::filesystem::create_directories(serverRoot);
  CFtpServerProcess ftp(serverRoot, 2 * 1024 * 1024);
  if (ftp.port == 0) {
    std::fprintf(stderr, "bench_main_thread: the FTP server did not start\n");
    return 1;
  }
  {
    // The server line named "srv" is the one that FtpServersList refers to; its fields are
    // tab-separated, with the port the server reported.
    std::FILE* servers = std::fopen((folder.path + "/FtpServers.dat").c_str(), "wb");
    std::fprintf(servers, "srv\t127.0.0.1:%d\tbench\tbench\t\r\n", ftp.port);
    std::fclose(servers);
  }
  CLoopbackServer box;
  WriteTextSetting("IpicoBoxes", "BoxHost0", "127.0.0.1");
  WriteIntSetting("IpicoBoxes", "BoxPort0", box.Port());
  WriteTextSetting("IpicoBoxes", "BoxIdDetector0", "1");
  WriteTextSetting("ExportDetectionLines", "Delta", "00:00:10");
  WriteTextSetting("ExportDetectionLines", "ExportPath", folder.path + "/exports");
  WriteTextSetting("ExportDetectionLines", "GenericFilename", "race");
  WriteIntSetting("ExportDetectionLines", "BZip", 1);
  WriteIntSetting("ExportDetectionLines", "BFtpExport", 1);
  WriteTextSetting("ExportDetectionLines", "FtpServersList", "srv");
  WriteIntSetting("ExportDetectionLines.BackgroundExport", "BExport", 1);
  WriteIntSetting("ExportDetectionLines.BackgroundExport", "ExportPeriodMinutes", 1);
  AppSettings().GTSenseBeepWhenQuit = false;
  SetCurrentLogLevel(0);
  Prefill();

  // A large upload, read by the server at 2 MiB/s: under way for the whole run.
  const std::string large = folder.path + "/large.bin";
  {
    // 400 blocks of 1 MiB at 2 MiB/s take about 200 s to upload, longer than the default 75 s run,
    // so the upload is still going at exit.
    std::FILE* file = std::fopen(large.c_str(), "wb");
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 400; ++i) std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
  }

  CScriptedPrompts prompts;
  CSilentSoundPlayer sounds;
  const std::string journal = folder.path + "/journal.dat";
  AttachLogWindow(nullptr);
  auto controller = std::make_unique<CMainController>(prompts, sounds, journal);
  controller->Open();
  {
    auto job = std::make_unique<CFtpJob>(kFtpUpload);
    job->site = "127.0.0.1:" + std::to_string(ftp.port);
    job->user = "bench";
    job->password = "bench";
    job->serverLabel = "srv";
    job->SetLocalFile(large);
    job->SetRemoteName("large.bin");
    QueueFtpJob(std::move(job));
  }
  std::atomic<bool> stopFeed{false};
  std::atomic<int> sent{0};
  // The feeder starts before BoxMenuConnect and waits in Accept for that connection.
  std::thread feeder(FeedBox, std::ref(box), std::cref(stopFeed), std::ref(sent));
  controller->BoxMenuConnect();

  std::vector<double> lateness;
  // At 100 beats per second, 120 per second leaves room, so the timer's push_back seldom has to
  // reallocate.
  lateness.reserve(static_cast<std::size_t>(seconds) * 120);
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(kHeartbeat);
  Clock::time_point last = Clock::now();
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    lateness.push_back(std::chrono::duration<double, std::milli>(now - last - kHeartbeat).count());
    last = now;
  });
  heartbeat.start();
  int sentDuringRun = 0;
  int recorded = 0;
  // The counts are taken when the run ends and before the exit sequence, so detections that arrive
  // during the exit are not counted.
  QTimer::singleShot(std::chrono::seconds(seconds), &app, [&] {
    sentDuringRun = sent;
    recorded = ValidResultCount() - kPrefilled;
    app.quit();
  });
  app.exec();
  // This empties lateness, so the beats of the heartbeat (still running) are collected apart while
  // the exit sequence runs.
  const std::vector<double> runLateness = std::exchange(lateness, {});

  // The exit sequence while the upload still runs: how long is the main thread held?
  const Clock::time_point exitStart = Clock::now();
  controller->Exit(true);
  // This covers only the synchronous Exit call; exitMs below also includes the wait for
  // ExitFinished.
  const double exitCallMs =
      std::chrono::duration<double, std::milli>(Clock::now() - exitStart).count();
  QObject::connect(controller.get(), &CMainController::ExitFinished, &app, &QCoreApplication::quit);
  // The signal is connected after Exit, so if the sequence already finished inside Exit, exec is
  // skipped; otherwise exec would never return.
  if (!controller->IsExitFinished()) app.exec();
  const double exitMs = std::chrono::duration<double, std::milli>(Clock::now() - exitStart).count();
  heartbeat.stop();
  // Both steps are needed: the flag ends the loop between sends, and closing the client makes a
  // pending send fail.
  stopFeed = true;
  box.CloseClient();
  feeder.join();

  std::printf("heartbeat %lld ms, %zu beats over %d s\n",
              static_cast<long long>(kHeartbeat.count()), runLateness.size(), seconds);
  std::printf(
      "lateness ms: p50 %.2f  p99 %.2f  max %.2f\n", Percentile(runLateness, 0.5),
      Percentile(runLateness, 0.99),
      runLateness.empty() ? 0.0 : *std::max_element(runLateness.begin(), runLateness.end()));
  std::printf("box lines sent %d, detections recorded %d\n", sentDuringRun, recorded);
  std::printf(
      "exit: the call held the main thread %.0f ms; the sequence took %.0f ms, the "
      "longest heartbeat lateness meanwhile %.2f ms\n",
      exitCallMs, exitMs,
      lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()));
  controller.reset();
  DetachLogWindow();
  return 0;
}
