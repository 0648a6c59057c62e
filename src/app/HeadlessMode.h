#pragma once

// lumetra --headless [--direct]: the main controller under QCoreApplication, with the log and
// the detections pane on standard output. Returns the exit status.
int RunHeadless(int argc, char** argv, bool direct);
