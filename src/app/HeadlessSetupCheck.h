#pragma once

#include <string>

// What a course point without a screen needs before it can acquire anything, as read from the
// settings file: the box of section "IpicoBoxes" and, with --direct, the race-management link
// of section "DirectConnection". Values are the raw texts of the file.
struct CHeadlessSetup {
  std::string settingsFile;
  std::string boxHost;  // BoxHost0
  std::string boxPort;  // BoxPort0
  bool direct = false;
  bool directPortSet = false;  // Port is in the file (its default serves otherwise)
  std::string directHost;      // Host
  std::string directPort;      // Port
};

// Reads the values from the settings file.
CHeadlessSetup ReadHeadlessSetup(bool direct);

// One line naming the settings file and the keys to set, or empty when there is something to
// acquire from: a box with a host and, for a network box, a port that reads as a number.
std::string HeadlessSetupProblem(const CHeadlessSetup& setup);
