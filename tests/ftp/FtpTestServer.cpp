/*
 * Starts, watches and stops the real FTP server that one test talks to. The constructor forks a
 * child that runs the Python server script with the root folder, the credentials and the throttle.
 * The child's stdout goes to a pipe and its stderr to a log file in the temporary folder, and the
 * first line it prints is read as the port. The destructor, Kill and Freeze act on the child
 * through signals. Commands and SessionCount reread the whole log on each call, so they see
 * everything logged up to that moment.
 */
#include "FtpTestServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kStartDeadlineMs = 15000;

// Reads the first line the child writes, within the deadline.
std::string ReadFirstLine(int fd, int deadlineMs) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  while (line.find('\n') == std::string::npos) {
    // The time left is worked out again on each pass, so the whole wait stays within the deadline
    // however many reads it takes.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line;
}

}  // namespace

// On any failure this records a test failure and returns with m_port still 0, so Started() is
// false.
CFtpTestServer::CFtpTestServer(int throttle)
    : m_root(m_dir.File("root")), m_log(m_dir.File("server.log")) {
  ::mkdir(m_root.c_str(), 0700);
  const std::string throttleText = std::to_string(throttle);
  const char* argv[] = {kPython,      LUMETRA_FTP_TEST_SERVER,
                        "--root",     m_root.c_str(),
                        "--user",     kUser,
                        "--password", kPassword,
                        "--throttle", throttleText.c_str(),
                        nullptr};
  int out[2];
  // Both pipe ends close on exec; dup2 in the child makes an inheritable copy of the write end as
  // stdout, so the server keeps only that copy.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  // Opened before fork so that the child only has to dup2 it. If the open fails, the child's
  // stderr stays the test's own.
  const int logFd = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Taken before fork so that the child can tell whether the parent died before the death signal
  // was set up.
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) {
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent is already gone, no death signal would ever come, so the child exits at once
    // with 126.
    if (::getppid() != parent) ::_exit(126);
    ::dup2(out[1], STDOUT_FILENO);
    if (logFd >= 0) ::dup2(logFd, STDERR_FILENO);
    ::execv(kPython, const_cast<char* const*>(argv));
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent closed its write end just above, so a child that dies makes the read see end of
  // file instead of waiting out the deadline.
  if (logFd >= 0) ::close(logFd);
  if (m_pid < 0) {
    ::close(out[0]);
    ADD_FAILURE() << "fork failed";
    return;
  }
  const std::string line = ReadFirstLine(out[0], kStartDeadlineMs);
  ::close(out[0]);
  // atoi gives 0 for empty or non-numeric text, which counts as a failed start.
  m_port = std::atoi(line.c_str());
  if (m_port <= 0) {
    ADD_FAILURE() << "the FTP test server did not start (" << kPython
                  << " with pyftpdlib is needed): " << ReadWholeFile(m_log);
  }
}

CFtpTestServer::~CFtpTestServer() {
  // m_pid is -1 when the fork never happened or failed, or when the child was already reaped.
  if (m_pid <= 0) return;
  // Asked to end first, so that it closes its sessions; killed when it takes too long.
  ::kill(m_pid, SIGTERM);
  ::kill(m_pid, SIGCONT);          // a frozen server must see it too
  for (int i = 0; i < 200; ++i) {  // at most 2 s, then for good
    // WNOHANG returns 0 while the child is still running; once it is reaped, m_pid is set to -1 so
    // that nothing later signals a reused pid.
    if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After the 2 s of polling, the child is killed and reaped.
  Kill();
}

void CFtpTestServer::Kill() {
  // A second call does nothing, because m_pid is -1 after the first reap.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  ::waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

void CFtpTestServer::Freeze() {
  // Only stops the child: m_pid stays set, and the destructor's SIGCONT lets the stopped server
  // act on its SIGTERM.
  if (m_pid > 0) ::kill(m_pid, SIGSTOP);
}

std::vector<std::string> CFtpTestServer::Commands() const {
  std::vector<std::string> commands;
  std::istringstream in(ReadWholeFile(m_log));
  std::string line;
  while (std::getline(in, line)) {
    // A received command is logged after the 5-character marker "] <- ", and the text after it is
    // kept.
    const std::size_t mark = line.find("] <- ");
    if (mark != std::string::npos) commands.push_back(line.substr(mark + 5));
  }
  return commands;
}

int CFtpTestServer::SessionCount() const {
  std::istringstream in(ReadWholeFile(m_log));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    // Each log line holding this text counts as one accepted session.
    if (line.find("FTP session opened") != std::string::npos) ++count;
  }
  return count;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat also succeeds for folders, so this is true for any existing path.
  return ::stat(path.c_str(), &info) == 0;
}
