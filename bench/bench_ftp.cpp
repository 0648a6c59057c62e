// Uploading a 256 MiB file to a real FTP server (pyftpdlib on 127.0.0.1): the time, and the
// growth of the process's peak resident set, which stays at the block buffers because the file
// is streamed in 10240-byte blocks.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchFolder.h"
#include "ftp/FtpJob.h"
#include "ftp/FtpTransfer.h"

namespace {

// Size of the uploaded file in MiB; the byte count reported per iteration is built from the same
// number.
constexpr int kMegabytes = 256;

// A host for RunUpload that drops every report and never asks to abort, so the upload runs to its
// end without output.
class CQuietHost : public IFtpJobHost {
 public:
  void Report(const CFtpJob& /*job*/) override {}
  bool AbortRequested() const override { return false; }
};

// pyftpdlib serving root to one user; the port comes on its first output line.
struct CFtpServerProcess {
  // Forks a child that sends its standard output into the pipe and its errors to /dev/null, then
  // runs the Python server script, exiting with 127 if the exec fails; the parent keeps only the
  // read end.
  explicit CFtpServerProcess(const std::string& root) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      std::freopen("/dev/null", "w", stderr);
      ::close(out[0]);
      ::execl("/usr/bin/python3", "python3", LUMETRA_SOURCE_DIR "/tests/ftp/ftp_test_server.py",
              "--root", root.c_str(), "--user", "bench", "--password", "bench", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // Reads the first number the server prints as its port; port stays 0 if the pipe could not be
    // made, the stream cannot be opened or the first output is not a number.
    std::FILE* lines = ::fdopen(out[0], "r");
    if (lines != nullptr && std::fscanf(lines, "%d", &port) != 1) port = 0;
    if (lines != nullptr) std::fclose(lines);
  }
  ~CFtpServerProcess() {
    // Only a forked server is killed and then reaped with waitpid, so no zombie outlives the
    // benchmark.
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  int port = 0;
};

void BM_UploadLargeFile(benchmark::State& state) {
  CBenchFolder folder;
  const std::string root = folder.path + "/server";
  std::filesystem::create_directories(root);
  const std::string source = folder.path + "/large.bin";
  {
    std::FILE* file = std::fopen(source.c_str(), "wb");
    // 256 blocks of 1 MiB of 'x' give the 268,435,456-byte source.
    std::string block(1 << 20, 'x');
    for (int i = 0; i < kMegabytes; ++i) std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
  }
  // The server serves the root folder, so the uploaded copy can be measured on disk afterwards.
  CFtpServerProcess server(root);
  if (server.port == 0) {
    state.SkipWithError("the FTP server did not start");
    return;
  }
  CQuietHost host;
  // ru_maxrss is a peak, so the difference taken after the loop is how much the peak rose during
  // the upload, in KiB on Linux.
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  // A value that is not a success code, so a loop that never runs still counts as failed.
  int result = -99;
  for (auto _ : state) {
    CFtpJob job(kFtpUpload);
    job.site = "127.0.0.1:" + std::to_string(server.port);
    job.user = "bench";
    job.password = "bench";
    job.SetLocalFile(source);
    job.SetRemoteName("large.bin");
    result = RunUpload(job, host);
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  if (result != kFtpResultDone) state.SkipWithError("the upload failed");
  state.counters["uploaded_mb"] =
      static_cast<double>(std::filesystem::file_size(root + "/large.bin")) / (1 << 20);
  state.counters["max_rss_growth_kib"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
  // With one iteration this reports 1 × 256 × 1,048,576 = 268,435,456 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMegabytes * (1 << 20));
}
BENCHMARK(BM_UploadLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
