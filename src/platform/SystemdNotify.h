#pragma once

#include <string>

// Tells the service manager that started this process about its state ("READY=1",
// "STOPPING=1") through the datagram socket named by $NOTIFY_SOCKET, so that a Type=notify
// service knows when acquisition runs. Without $NOTIFY_SOCKET nothing is sent and the call
// succeeds. A name starting with '@' is an abstract socket. False with a reason in *error when
// the message could not be sent.
bool NotifyServiceManager(const std::string& state, std::string* error = nullptr);
