#include "boxes/BoxAddressCheck.h"

#include <charconv>
#include <string_view>

#include "base/Language.h"
#include "boxes/SerialPortName.h"
#include "platform/TextUtil.h"

namespace {

constexpr int kSerialSpeed = 9600;

// The whole text as a signed decimal integer of 32 bits ("+" allowed, as "%d" takes it).
bool ReadDecimal(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The speed rule is for ports written "COM..." in capitals (and this system's devices); a
// network host that starts with those letters (COMPUTER-7) keeps its TCP port.
bool NamesSerialSpeed(std::string_view host) {
  return IsSerialPortName(host) && (host.starts_with("COM") || host.starts_with("/dev/"));
}

}  // namespace

bool CheckBoxAddress(const std::string& hostText, const std::string& portText, CBoxAddress& address,
                     std::string& message) {
  message.clear();
  const std::string_view host = TrimBlanks(hostText);
  const std::string_view portView = TrimBlanks(portText);
  int port = 0;
  if (!portView.empty() && !ReadDecimal(portView, port)) {
    message = Tr("Invalid TCP/IP port number !!!!", "Port TCP/IP invalide !!!!");
    return false;
  }
  if (NamesSerialSpeed(host) && port != kSerialSpeed) {
    message = Tr("COM speed should be 9600...", "La vitesse devrait être 9600");
    return false;
  }
  address.host = std::string(host);
  address.port = port;
  return true;
}
