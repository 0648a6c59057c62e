// The configured box: its settings keys, its texts and the choice of its link kind.

#include "boxes/IpicoBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Language.h"
#include "base/Settings.h"
#include "boxes/TcpComBox.h"
#include "support/TempDir.h"

namespace {

// Stands for the serial link: only its kind and its parameters matter here.
class CSerialStandIn : public CComBox {
 public:
  bool RequestDisconnect() override { return true; }
  bool Close() override { return true; }
  int ReadLine(std::string& /*text*/) override { return -1; }
  int WaitReadable(int /*ms*/) override { return -1; }
  std::string GetLabel() const override { return "[serial]"; }
  int Write(const char* /*bytes*/, int /*length*/) override { return -1; }
  bool HasPort() const override { return port != 0; }
  bool Open(const std::string& /*name*/, const std::string& /*host*/, int /*port*/,
            std::string& /*error*/) override {
    // Open and Connect always fail, leaving the error text untouched.
    return false;
  }
  bool Connect(std::string& /*error*/) override { return false; }
  bool IsConfigured() const override { return HasPort(); }
  bool IsActive() const override { return false; }
  bool IsConnected() const override { return false; }
  std::string GetId() const override { return "serial"; }
  // Stored as given so the tests can read them back through GetParameters.
  void SetParameters(const std::string& newName, const std::string& newHost, int newPort) override {
    name = newName;
    host = newHost;
    port = newPort;
  }
  void GetParameters(std::string& outName, std::string& outHost, int& outPort) const override {
    outName = name;
    outHost = host;
    outPort = port;
  }
  bool IsSerial() const override { return true; }

  std::string name;
  std::string host;
  int port = 0;
};

struct CParameters {
  std::string name;
  std::string host;
  int port = 0;
  // Defaulted == compares name, host and port in turn, so EXPECT_EQ can compare whole parameter
  // sets.
  bool operator==(const CParameters&) const = default;
};

// Lets gtest print a mismatch as name@host:port.
std::ostream& operator<<(std::ostream& out, const CParameters& p) {
  return out << p.name << "@" << p.host << ":" << p.port;
}

CParameters ParametersOf(const CIpicoBox& box) {
  CParameters p;
  // Goes through the link's own GetParameters, whichever kind of link the box holds.
  box.Link().GetParameters(p.name, p.host, p.port);
  return p;
}

class IpicoBoxTest : public ::testing::Test {
 protected:
  // Reset on both sides so a test that switches to French cannot change the texts of the next.
  void SetUp() override { SetFrenchLanguage(false); }
  void TearDown() override { SetFrenchLanguage(false); }

  void WriteSettings(const std::string& text) const { WriteWholeFile(SettingsFile(), text); }

  CDataDirScope m_data;
};

TEST_F(IpicoBoxTest, ANewBoxHasADefaultTcpLink) {
  const CIpicoBox box;
  EXPECT_EQ(box.BoxNumber(), 0);
  EXPECT_NE(dynamic_cast<const CTcpComBox*>(&box.Link()), nullptr);
  EXPECT_EQ(ParametersOf(box), (CParameters{"31", "localhost", 10000}));
  EXPECT_FALSE(box.IsConnected());
  EXPECT_FALSE(box.IsStopRequested());
  EXPECT_FALSE(box.IsThreadRunning());
  EXPECT_TRUE(box.PendingQueue().Empty());
  // The text is "Box <number> [<host>:<port> <detector id>]"; the loaded cases show that a dotted
  // host appears only by its last part.
  EXPECT_EQ(box.GetBoxText(), "Box 0 [localhost:10000 31]");
}

TEST_F(IpicoBoxTest, LoadReadsTheKeysOfItsIndex) {
  // The BoxHost0 under [Settings] must be ignored: only the [IpicoBoxes] section is read.
  WriteSettings(
      "[Settings]\r\nBoxHost0=wrong section\r\n"
      "[IpicoBoxes]\r\nBoxHost0=192.168.1.12\r\nBoxPort0=10001\r\nBoxIdDetector0=5\r\n"
      "BoxHost2=10.0.0.7\r\nBoxPort2=4000\r\n");
  struct CCase {
    int index;
    int boxNumber;
    CParameters parameters;
    std::string boxText;
  };
  const std::vector<CCase> cases = {
      {0, 1, {"5", "192.168.1.12", 10001}, "Box 1 [12:10001 5]"},
      {2, 3, {"31", "10.0.0.7", 4000}, "Box 3 [7:4000 31]"},
      {1, 2, {"31", "", 0}, "Box 2 [:0 31]"},
  };
  for (const CCase& c : cases) {
    CIpicoBox box;
    box.Load(c.index);
    EXPECT_EQ(box.BoxNumber(), c.boxNumber) << c.index;
    EXPECT_EQ(ParametersOf(box), c.parameters) << c.index;
    EXPECT_EQ(box.GetBoxText(), c.boxText) << c.index;
  }
}

TEST_F(IpicoBoxTest, WithoutItsSectionTheBoxIsNotConfigured) {
  WriteSettings("[Settings]\r\nGBoxReconnectSeconds=30\r\n");
  CIpicoBox box;
  // Applying gives box number 1 even without keys; with no port the link reports neither a port
  // nor a configuration.
  ApplyBoxConfiguration(box);
  EXPECT_EQ(box.BoxNumber(), 1);
  EXPECT_EQ(ParametersOf(box), (CParameters{"31", "", 0}));
  EXPECT_FALSE(box.Link().HasPort());
  EXPECT_FALSE(box.Link().IsConfigured());
}

TEST_F(IpicoBoxTest, SaveWritesTheLinkParametersUnderTheIndex) {
  WriteSettings("[Settings]\r\nGBoxReconnectSeconds=12\r\n");
  CIpicoBox box;
  box.SetParameters("9", "timing.local", 10002);
  // SaveBoxConfiguration writes under index 0 and Save(3) under index 3; the loop checks both, and
  // the unrelated key in [Settings] must keep its value.
  SaveBoxConfiguration(box);
  box.Save(3);
  for (const int index : {0, 3}) {
    const std::string n = std::to_string(index);
    EXPECT_EQ(ReadTextSetting(kIpicoBoxesSection, "BoxHost" + n, "?"), "timing.local");
    EXPECT_EQ(ReadIntSetting(kIpicoBoxesSection, "BoxPort" + n, -1), 10002);
    EXPECT_EQ(ReadTextSetting(kIpicoBoxesSection, "BoxIdDetector" + n, "?"), "9");
  }
  EXPECT_EQ(ReadIntSetting("Settings", "GBoxReconnectSeconds", -1), 12);

  CIpicoBox reloaded;
  // ApplyBoxConfiguration reads back the index 0 keys written above.
  ApplyBoxConfiguration(reloaded);
  EXPECT_EQ(ParametersOf(reloaded), (CParameters{"9", "timing.local", 10002}));
}

TEST_F(IpicoBoxTest, BoxTextHasAFrenchTwin) {
  CIpicoBox box;
  box.SetParameters("5", "192.168.1.12", 10000);
  SetFrenchLanguage(true);
  // Only the word changes in French; the address part is formatted the same.
  EXPECT_EQ(box.GetBoxText(), "Boîtier 0 [12:10000 5]");
}

TEST(IpicoBoxLinkKindTest, SerialHostsAreComAndDigitsOrADevice) {
  struct CCase {
    std::string host;
    bool serial;
  };
  // The rule the cases pin down: "COM" in any letter case followed by digits and nothing else, or
  // a path starting with "/dev/".
  const std::vector<CCase> cases = {
      {"COM1", true},
      {"com3", true},
      {"Com12", true},
      {"COM0", true},  // no port, but written as one: opening it fails with its reason
      {"/dev/ttyUSB0", true},
      {"/dev/pts/4", true},
      // Hosts that merely contain the letters are network hosts.
      {"timing.example.com", false},
      {"telecom.example", false},
      {"COMPUTER-7", false},
      {"xCOM3", false},
      {"COM", false},
      {"COM3:", false},
      {"COM 3", false},
      {"COM3a", false},
      {"COM-3", false},
      {" COM3", false},
      {"localhost", false},
      {"192.168.1.12", false},
      {"", false},
      {"CO M", false},
      {"dev/ttyS0", false},
  };
  for (const CCase& c : cases) EXPECT_EQ(IsSerialHost(c.host), c.serial) << c.host;
}

TEST_F(IpicoBoxTest, AnAddressReplacesASerialLinkByATcpLink) {
  WriteSettings("[IpicoBoxes]\r\nBoxHost0=192.168.1.12\r\nBoxPort0=10000\r\nBoxIdDetector0=1\r\n");
  CIpicoBox box;
  ASSERT_TRUE(box.ReplaceLink(std::make_unique<CSerialStandIn>()));
  ASSERT_TRUE(box.Link().IsSerial());
  ApplyBoxConfiguration(box);
  EXPECT_FALSE(box.Link().IsSerial());
  EXPECT_NE(dynamic_cast<CTcpComBox*>(&box.Link()), nullptr);
  EXPECT_EQ(ParametersOf(box), (CParameters{"1", "192.168.1.12", 10000}));
  EXPECT_EQ(box.GetBoxText(), "Box 1 [12:10000 1]");
}

TEST_F(IpicoBoxTest, ApplyingAComPortKeepsASerialLinkAndItsParameters) {
  CIpicoBox box;
  auto serial = std::make_unique<CSerialStandIn>();
  const CSerialStandIn* kept = serial.get();
  ASSERT_TRUE(box.ReplaceLink(std::move(serial)));
  ApplyLinkKind(box, "2", "com3", 9600);
  // Same object as before: a serial host on a serial link only updates its parameters.
  EXPECT_EQ(&box.Link(), kept);
  EXPECT_EQ(ParametersOf(box), (CParameters{"2", "com3", 9600}));
}

TEST_F(IpicoBoxTest, TheLinkIsNotReplacedUnderARunningThread) {
  CIpicoBox box;
  const CComBox* original = &box.Link();
  // A null link is refused, and so is any link while the thread flag is set; the original link
  // stays.
  EXPECT_FALSE(box.ReplaceLink(nullptr));
  box.SetThreadRunning(true);
  EXPECT_FALSE(box.ReplaceLink(std::make_unique<CSerialStandIn>()));
  EXPECT_EQ(&box.Link(), original);
  // Clears the flag before the box goes out of scope.
  box.SetThreadRunning(false);
}

}  // namespace
