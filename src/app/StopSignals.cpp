/*
 * Routes SIGINT and SIGTERM to the caller's event loop through a pipe: the handler only writes one
 * byte to the write end, and a QSocketNotifier on the read end drains it and runs onStop.
 */
#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

bool InstallStopSignals(QObject* parent, std::function<void()> onStop) {
  // The pipe is made on the first call only; later calls reuse it.
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, nullptr) != 0 || ::sigaction(SIGTERM, &action, nullptr) != 0) {
    return false;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent,
                   [notifier, stop = std::move(onStop)] {
                     char byte = 0;
                     [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
                     // Disabled before onStop, so a repeated signal never runs it twice.
                     notifier->setEnabled(false);
                     stop();
                   });
  return true;
}
