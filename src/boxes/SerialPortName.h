#pragma once

#include <string>

// The device a configured serial port name opens on this platform: "COMn" (n from 1, letters
// in any case) is the n-th standard serial port, /dev/ttyS<n-1>; any other name, such as a
// "/dev/..." path, is opened as written.
std::string SerialDevicePath(const std::string& portName);
