#pragma once

#include <functional>

class QObject;

// SIGINT and SIGTERM reach the event loop of the calling (main) thread: onStop runs there, once,
// like the window's close. False when the signals cannot be set up. parent owns the notifier.
bool InstallStopSignals(QObject* parent, std::function<void()> onStop);
