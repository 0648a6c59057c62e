// Configuring a serial box: port names of this system, the configuration dialog's box address
// check, and the link kind a box takes from its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "boxes/BoxAddressCheck.h"
#include "boxes/IpicoBox.h"
#include "boxes/SerialComBox.h"
#include "boxes/SerialPortName.h"
#include "boxes/TcpComBox.h"
#include "support/LanguageScope.h"
#include "support/TempDir.h"

namespace {

TEST(SerialPortNameTest, ComPortsAreTheStandardSerialPortsOtherNamesOpenAsWritten) {
  struct CCase {
    std::string portName;
    std::string device;
  };
  // COMn in any letter case, with n from 1, maps to /dev/ttyS(n-1), so "COM12" becomes
  // "/dev/ttyS11". Anything else comes back unchanged: COM0, a missing number, a sign, a space,
  // trailing characters, a number too long for an int, and the empty name.
  const std::vector<CCase> cases = {
      {"COM1", "/dev/ttyS0"},
      {"COM3", "/dev/ttyS2"},
      {"COM12", "/dev/ttyS11"},  // beyond 9 too
      {"com3", "/dev/ttyS2"},
      {"Com10", "/dev/ttyS9"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/pts/4", "/dev/pts/4"},
      {"COM0", "COM0"},
      {"COM", "COM"},
      {"COM3:", "COM3:"},
      {"COM+3", "COM+3"},
      {"COM-3", "COM-3"},
      {"COM 3", "COM 3"},
      {"COM99999999999999999999", "COM99999999999999999999"},
      {"telecom", "telecom"},
      {"", ""},
  };
  for (const CCase& c : cases) EXPECT_EQ(SerialDevicePath(c.portName), c.device) << c.portName;
}

TEST(BoxAddressCheckTest, PortTextAndSerialSpeedAreChecked) {
  const std::string badPort = "Invalid TCP/IP port number !!!!";
  const std::string badSpeed = "COM speed should be 9600...";
  struct CCase {
    std::string hostText;
    std::string portText;
    bool accepted;
    std::string host;  // when accepted
    int port;
    std::string message;  // when refused
  };
  // Both texts are trimmed. A port text may be empty, which gives 0, or digits with an optional
  // plus sign. The 9600 rule applies to "COM" in capitals followed only by digits, and to a /dev
  // path. So "COM3.example.org" and "COMPUTER-7" keep any port. The port is parsed before the
  // speed is checked, so "96OO" gets the port message.
  const std::vector<CCase> cases = {
      {"192.168.1.12", "10000", true, "192.168.1.12", 10000, ""},
      {"  192.168.1.12\t", " 10000 ", true, "192.168.1.12", 10000, ""},
      {"192.168.1.12", "", true, "192.168.1.12", 0, ""},
      {"192.168.1.12", "+10000", true, "192.168.1.12", 10000, ""},
      {"", "", true, "", 0, ""},
      {"192.168.1.12", "abc", false, "", 0, badPort},
      {"192.168.1.12", "12abc", false, "", 0, badPort},
      {"192.168.1.12", "10 000", false, "", 0, badPort},
      {"192.168.1.12", "99999999999", false, "", 0, badPort},
      {"192.168.1.12", "+", false, "", 0, badPort},
      {"COM3", "9600", true, "COM3", 9600, ""},
      {" COM3 ", "9600", true, "COM3", 9600, ""},
      {"COM3", "19200", false, "", 0, badSpeed},
      {"COM3", "", false, "", 0, badSpeed},
      // Network hosts that start with the letters keep their TCP port.
      {"COM", "19200", true, "COM", 19200, ""},
      {"COMPUTER-7", "10000", true, "COMPUTER-7", 10000, ""},
      {"COM3.example.org", "10000", true, "COM3.example.org", 10000, ""},
      {"timing.example.com", "10000", true, "timing.example.com", 10000, ""},
      {"COM12", "115200", false, "", 0, badSpeed},
      {"COM3", "96OO", false, "", 0, badPort},  // the number is read first
      {"/dev/ttyUSB0", "115200", false, "", 0, badSpeed},
      {"/dev/ttyUSB0", "9600", true, "/dev/ttyUSB0", 9600, ""},
      // The speed check is for "COM" in capitals only, though com3 is still a serial port.
      {"com3", "19200", true, "com3", 19200, ""},
      {"CO", "19200", true, "CO", 19200, ""},
  };
  for (const CCase& c : cases) {
    // Prefilled so that a refusal can be shown to leave the address untouched. On success the old
    // message is replaced by an empty one.
    CBoxAddress address{"before", 1};
    std::string message = "old";
    EXPECT_EQ(CheckBoxAddress(c.hostText, c.portText, address, message), c.accepted)
        << "[" << c.hostText << "] [" << c.portText << "]";
    EXPECT_EQ(message, c.message) << c.hostText << " " << c.portText;
    if (c.accepted) {
      EXPECT_EQ(address.host, c.host) << c.hostText;
      EXPECT_EQ(address.port, c.port) << c.hostText;
    } else {  // the dialog's copy keeps its values
      EXPECT_EQ(address.host, "before") << c.hostText;
      EXPECT_EQ(address.port, 1) << c.hostText;
    }
  }
}

TEST(BoxAddressCheckTest, MessagesHaveFrenchTwins) {
  // The French setting applies only for this scope, and each message has a French counterpart.
  const CLanguageScope french(true);
  CBoxAddress address;
  std::string message;
  EXPECT_FALSE(CheckBoxAddress("COM3", "19200", address, message));
  EXPECT_EQ(message, "La vitesse devrait être 9600");
  EXPECT_FALSE(CheckBoxAddress("host", "x", address, message));
  EXPECT_EQ(message, "Port TCP/IP invalide !!!!");
}

class SerialLinkKindTest : public ::testing::Test {
 protected:
  CDataDirScope m_data;
};

TEST_F(SerialLinkKindTest, SettingsNamingAPortGiveASerialLinkWithTheStoredValues) {
  struct CCase {
    std::string host;
    std::string label;
  };
  const std::vector<CCase> cases = {
      {"COM3", "Box 1 [COM3:9600 4]"},
      {"com3", "Box 1 [com3:9600 4]"},
      {"/dev/ttyUSB0", "Box 1 [/dev/ttyUSB0:9600 4]"},
  };
  for (const CCase& c : cases) {
    // Settings key suffix 0 is the first box, which the label shows as "Box 1". Lower-case com3
    // and a /dev path both give a serial link, as COM3 does.
    WriteWholeFile(SettingsFile(), "[IpicoBoxes]\r\nBoxHost0=" + c.host +
                                       "\r\nBoxPort0=9600\r\nBoxIdDetector0=4\r\n");
    CIpicoBox box;
    ApplyBoxConfiguration(box);
    ASSERT_NE(dynamic_cast<const CSerialComBox*>(&box.Link()), nullptr) << c.host;
    std::string name;
    std::string host;
    int port = 0;
    box.Link().GetParameters(name, host, port);
    EXPECT_EQ(name, "4");
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, 9600);
    EXPECT_TRUE(box.Link().IsConfigured());
    EXPECT_EQ(box.GetBoxText(), c.label);
  }
}

TEST_F(SerialLinkKindTest, SettingsNamingAHostThatContainsComGiveATcpLink) {
  for (const std::string host : {"timing.example.com", "COMPUTER-7", "telecom"}) {
    WriteWholeFile(SettingsFile(), "[IpicoBoxes]\r\nBoxHost0=" + host +
                                       "\r\nBoxPort0=10000\r\nBoxIdDetector0=4\r\n");
    CIpicoBox box;
    // A serial link is put in first, so the configuration has to switch the box to TCP.
    ASSERT_TRUE(box.ReplaceLink(std::make_unique<CSerialComBox>()));
    ApplyBoxConfiguration(box);
    EXPECT_NE(dynamic_cast<const CTcpComBox*>(&box.Link()), nullptr) << host;
    // The id keeps what follows the last dot: "timing.example.com" gives "com-10000-4". With no
    // dot, rfind gives npos, npos + 1 wraps to 0, and the whole host is kept, as in
    // "COMPUTER-7-10000-4".
    EXPECT_EQ(box.Link().GetId(), host.substr(host.rfind('.') + 1) + "-10000-4") << host;
  }
}

TEST_F(SerialLinkKindTest, TheDialogsAddressSwitchesTheLinkKindBothWaysKeepingTheDetector) {
  CIpicoBox box;
  // Detector "5" is set once here and must survive each change of address below.
  box.SetParameters("5", "192.168.1.12", 10000);

  ApplyBoxAddress(box, CBoxAddress{"COM3", 9600});
  ASSERT_TRUE(box.Link().IsSerial());
  // Kept only to compare addresses later; it is never dereferenced after the link kind changes.
  const CComBox* serial = &box.Link();
  EXPECT_EQ(box.GetLabel(), "[COM3:9600 5]");

  ApplyBoxAddress(box, CBoxAddress{"/dev/ttyUSB1", 9600});  // the same kind: the same link
  EXPECT_EQ(&box.Link(), serial);
  EXPECT_EQ(box.GetLabel(), "[/dev/ttyUSB1:9600 5]");

  ApplyBoxAddress(box, CBoxAddress{"10.0.0.7", 4000});
  EXPECT_NE(dynamic_cast<const CTcpComBox*>(&box.Link()), nullptr);
  // A TCP label shows only the part of the host after its last dot, here "7".
  EXPECT_EQ(box.GetLabel(), "[7:4000 5]");

  SaveBoxConfiguration(box);
  CIpicoBox reloaded;
  // A new box reads back the saved TCP address, so saving followed the final switch.
  ApplyBoxConfiguration(reloaded);
  EXPECT_FALSE(reloaded.Link().IsSerial());
  EXPECT_EQ(reloaded.GetLabel(), "[7:4000 5]");
}

TEST_F(SerialLinkKindTest, ASerialBoxConnectsThroughTheBox) {
  // The connect path the window's command takes, down to the port.
  CIpicoBox box;
  // A port that does not exist makes Connect go all the way down to the open, which returns the
  // same text as SerialComBoxTest's Open cases.
  ApplyLinkKind(box, "4", "/dev/lumetra-no-such-port", 9600);
  std::string error;
  EXPECT_FALSE(box.Connect(error));
  EXPECT_EQ(error,
            "Erreur de connexion au port /dev/lumetra-no-such-port : [#2]= \"No such file or "
            "directory\"");
  EXPECT_FALSE(box.IsConnected());
}

}  // namespace
