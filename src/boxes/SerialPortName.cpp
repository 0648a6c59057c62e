#include "boxes/SerialPortName.h"

#include <charconv>
#include <string_view>

#include "platform/TextUtil.h"

std::string SerialDevicePath(const std::string& portName) {
  const std::string_view name = portName;
  if (name.size() < 4 || !EqualsNoCase(name.substr(0, 3), "COM")) return portName;
  const std::string_view digits = name.substr(3);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Only digits: "COM3:" or "COM+1" are not port numbers, and "COM0" names no port.
  if (error != std::errc() || end != digits.data() + digits.size() || number == 0) return portName;
  return "/dev/ttyS" + std::to_string(number - 1);
}
