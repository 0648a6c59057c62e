/*
 * Checks the headless start validation with a table of cases. Each case fills a setup with the box
 * host and port, the direct flag and the direct host and port. It expects HeadlessSetupProblem to
 * return either an empty string or one message that names the key to set, its section and the
 * settings file. The cases show that a serial device path needs no port, that a port must be a
 * whole number from 1 to 65535 with no sign or trailing text, and that the direct keys are checked
 * only when the direct flag is set.
 */
#include "app/HeadlessSetupCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessSetupCheck, NamesTheFileAndTheKeysToSet) {
  struct CCase {
    std::string boxHost, boxPort;
    bool direct;
    bool directPortSet;
    std::string directHost, directPort;
    std::string problem;  // empty: something to acquire from
  };
  // Shared endings of the expected messages, one for the box keys and one for the
  // direct-connection keys.
  const std::string box = " in section [IpicoBoxes] of /d/Lumetra.ini";
  const std::string direct = " in section [DirectConnection] of /d/Lumetra.ini";
  const CCase cases[] = {
      {"10.0.0.5", "10000", false, false, "", "", ""},
      {"10.0.0.5", "65535", true, true, "korvan.local", "8283", ""},
      {"10.0.0.5", "1", true, false, "localhost", "", ""},  // the default port serves
      {"/dev/ttyUSB0", "", false, false, "", "", ""},       // a serial box needs no port
      {"", "10000", false, false, "", "",
       "lumetra: no box is configured: set BoxHost0 (the box's address or "
       "serial port) and BoxPort0" +
           box},
      {"10.0.0.5", "", false, false, "", "",
       "lumetra: the box 10.0.0.5 has no port: set BoxPort0" + box},
      {"10.0.0.5", "abc", false, false, "", "",
       "lumetra: BoxPort0 'abc' is not a port number (1-65535): set BoxPort0" + box},
      {"10.0.0.5", "0", false, false, "", "",
       "lumetra: BoxPort0 '0' is not a port number (1-65535): set BoxPort0" + box},
      {"10.0.0.5", "65536", false, false, "", "",
       "lumetra: BoxPort0 '65536' is not a port number (1-65535): set BoxPort0" + box},
      {"10.0.0.5", "100x", false, false, "", "",
       "lumetra: BoxPort0 '100x' is not a port number (1-65535): set BoxPort0" + box},
      {"10.0.0.5", "-5", false, false, "", "",
       "lumetra: BoxPort0 '-5' is not a port number (1-65535): set BoxPort0" + box},
      {"10.0.0.5", "10000", true, true, "", "8283",
       "lumetra: --direct without a race-management host: set Host and Port" + direct},
      {"10.0.0.5", "10000", true, true, "korvan", "",
       "lumetra: Port '' is not a port number (1-65535): set Port" + direct},
      {"10.0.0.5", "10000", true, true, "korvan", "eighty",
       "lumetra: Port 'eighty' is not a port number (1-65535): set Port" + direct},
      // Without --direct the race-management keys are not looked at.
      {"10.0.0.5", "10000", false, true, "", "eighty", ""},
  };
  // A fresh setup for each case, so no field carries over from one row to the next.
  for (const CCase& c : cases) {
    CHeadlessSetup setup;
    setup.settingsFile = "/d/Lumetra.ini";
    setup.boxHost = c.boxHost;
    setup.boxPort = c.boxPort;
    setup.direct = c.direct;
    setup.directPortSet = c.directPortSet;
    setup.directHost = c.directHost;
    setup.directPort = c.directPort;
    // The streamed host and port identify which row failed.
    EXPECT_EQ(HeadlessSetupProblem(setup), c.problem) << c.boxHost << " " << c.boxPort;
  }
}

}  // namespace
