#include "boxes/SerialPortName.h"

#include <algorithm>
#include <charconv>

#include "platform/TextUtil.h"

namespace {

// The digits after a "COM" prefix in any case; empty when the name is not "COM" + digits.
std::string_view ComDigits(std::string_view name) {
  if (name.size() < 4 || !EqualsNoCase(name.substr(0, 3), "COM")) return {};
  const std::string_view digits = name.substr(3);
  const bool allDigits =
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  return allDigits ? digits : std::string_view{};
}

}  // namespace

bool IsSerialPortName(std::string_view host) {
  return !ComDigits(host).empty() || host.starts_with("/dev/");
}

std::string SerialDevicePath(const std::string& portName) {
  const std::string_view digits = ComDigits(portName);
  if (digits.empty()) return portName;
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // "COM0" names no port, and a number too large for one is no port either.
  if (error != std::errc() || end != digits.data() + digits.size() || number == 0) return portName;
  return "/dev/ttyS" + std::to_string(number - 1);
}
