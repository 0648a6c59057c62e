#pragma once

#include <string>

// The box address of the configuration dialog: what it applies when its check passes.
struct CBoxAddress {
  std::string host;
  int port = 0;  // 0 when the port text is empty
};

// The configuration dialog's check of its two box edits, run quietly after every change and
// with the message shown on OK. Both texts are trimmed. False, with the message to show (in
// the current language), when the port text is not a whole decimal integer, or when a serial
// port ("COM" in capitals followed by digits, or a "/dev/..." device) is not given the speed
// 9600.
bool CheckBoxAddress(const std::string& hostText, const std::string& portText, CBoxAddress& address,
                     std::string& message);
