#pragma once

#include <functional>

#include "boxes/BoxThreadHost.h"

class CIpicoBox;
class IOperatorPrompts;

// Starts the box's acquisition thread: it connects the link (unless it is connected already),
// hands each line read to a new line sink of the host, and reports its state changes by
// host.PostBoxState. The host must outlive the thread. False, and nothing started, while a
// thread of this box still runs.
bool StartBoxThread(CIpicoBox& box, IBoxThreadHost& host);

// Asks the box's thread to end (closing a connected link wakes its read) and waits for it,
// calling pumpMessages meanwhile so that what the ending thread posts is handled.
void StopBoxThread(CIpicoBox& box, const std::function<void()>& pumpMessages);

// One connect attempt with its log line, or its alert (a message box too when prompts are
// given). False, with nothing written, when the link has no port.
bool ConnectBox(CIpicoBox& box, IOperatorPrompts* prompts);
