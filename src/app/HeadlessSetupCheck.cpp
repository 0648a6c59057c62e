/*
 * Reads the box keys, and with --direct the race-management keys, from the settings file, each
 * trimmed of spaces and tabs. It then checks them in a fixed order and returns the first problem
 * as one line naming the key, the section and the file. An empty result lets the headless run go
 * on.
 */
#include "app/HeadlessSetupCheck.h"

#include <charconv>

#include "base/Settings.h"
#include "boxes/IpicoBox.h"

namespace {

// A TCP port: digits only, 1 to 65535.
bool IsPortNumber(const std::string& text) {
  // A leading sign or blank stops from_chars or fails the range test: "+80" and " 80" are refused,
  // "-1" reads but is below 1.
  int value = 0;
  const char* end = text.data() + text.size();
  // "8080x" stops before the x, so stop differs from end and it is refused. A number too large for
  // int sets an error instead of wrapping.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end && value >= 1 && value <= 65535;
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

CHeadlessSetup ReadHeadlessSetup(bool direct) {
  CHeadlessSetup setup;
  setup.settingsFile = SettingsFile();
  setup.boxHost = Trimmed(ReadTextSetting("IpicoBoxes", "BoxHost0", ""));
  setup.boxPort = Trimmed(ReadTextSetting("IpicoBoxes", "BoxPort0", ""));
  setup.direct = direct;
  if (direct) {
    setup.directHost = Trimmed(ReadTextSetting("DirectConnection", "Host", "localhost"));
    // A sentinel no file holds tells a missing key from an empty one.
    const std::string port = ReadTextSetting("DirectConnection", "Port", "\x01");
    // When the key is absent, directPort stays empty and the port check below is skipped.
    setup.directPortSet = port != "\x01";
    setup.directPort = setup.directPortSet ? Trimmed(port) : std::string();
  }
  return setup;
}

std::string HeadlessSetupProblem(const CHeadlessSetup& setup) {
  const std::string where = " in section [IpicoBoxes] of " + setup.settingsFile;
  // The host is checked first, so a file with neither key reports the missing host, not the port.
  if (setup.boxHost.empty()) {
    return "lumetra: no box is configured: set BoxHost0 (the box's address or serial port) and "
           "BoxPort0" +
           where;
  }
  // A serial port needs no TCP port.
  if (!IsSerialHost(setup.boxHost)) {
    // A network box needs a non-empty port before its form is checked.
    if (setup.boxPort.empty()) {
      return "lumetra: the box " + setup.boxHost + " has no port: set BoxPort0" + where;
    }
    if (!IsPortNumber(setup.boxPort)) {
      return "lumetra: BoxPort0 '" + setup.boxPort +
             "' is not a port number (1-65535): set BoxPort0" + where;
    }
  }
  // Without --direct the DirectConnection keys are never looked at.
  if (!setup.direct) return {};
  const std::string directWhere = " in section [DirectConnection] of " + setup.settingsFile;
  // Host defaults to "localhost", so it is empty only when the file holds Host with a blank value.
  if (setup.directHost.empty()) {
    return "lumetra: --direct without a race-management host: set Host and Port" + directWhere;
  }
  if (setup.directPortSet && !IsPortNumber(setup.directPort)) {
    return "lumetra: Port '" + setup.directPort + "' is not a port number (1-65535): set Port" +
           directWhere;
  }
  return {};
}
