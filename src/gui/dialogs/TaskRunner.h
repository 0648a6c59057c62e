#pragma once

#include <QString>
#include <functional>

#include "app/BackgroundTask.h"

class QWidget;

// Runs work off the main thread with a progress window over parent, and returns at once; done
// runs on the main thread once the work has returned, after the window has closed. With
// blockParent the window is window-modal: the operator cannot touch parent (a dialog whose
// model the work reads) until the work ends. Without canStop the stop button stays disabled.
void RunWithProgress(QWidget* parent, const QString& title, bool blockParent, bool canStop,
                     CBackgroundTask::Work work, std::function<void()> done);

// Tasks started and not yet done (their `done` has not run yet). Main thread.
int RunningTasks();
