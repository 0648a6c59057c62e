#pragma once

#include <string>
#include <string_view>

// True when a box host text names a serial port: "COM" in any case followed by decimal digits
// only (COM3, com12), or a device path starting with "/dev/". Every other text is a network
// host, even one that merely contains the letters "com" (timing.example.com).
bool IsSerialPortName(std::string_view host);

// The device a configured serial port name opens on this platform: "COMn" (n from 1, letters
// in any case) is the n-th standard serial port, /dev/ttyS<n-1>; any other name, such as a
// "/dev/..." path, is opened as written.
std::string SerialDevicePath(const std::string& portName);
