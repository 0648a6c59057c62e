// The configuration dialogs' models: what they show, what OK checks and stores, and what the
// window writes and applies after OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "app/ConfigAdvancedDialogModel.h"
#include "app/ConfigDialogModel.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "boxes/IpicoBox.h"
#include "chiptable/ChipTable.h"
#include "core/RaceDays.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Strips blanks at both ends only, giving the expected host after the dialog drops the blanks
// around the box fields.
std::string_view TrimForTest(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Every process-wide value the dialogs edit, set to the catalogue's defaults.
void DefaultSettings() {
  // AppSettings is shared by the whole process, so this runs in SetUp, in TearDown and before each
  // table case to keep one case's values out of the next.
  CSettingsValues& s = AppSettings();
  s.GTSenseIgnoreInputMsDelta = 50;
  s.GTSenseIgnoreOutputMsDelta = 300;
  s.GTSenseReadMsDelta = 1;
  s.GTSenseExportFile.Set("/tmp/Lumetra.zid");
  s.Port = 8283;
  s.Host.Set("localhost");
  s.ReconnectSeconds = 15;
  s.GTSenseType2Only = true;
  s.GBoxReconnectSeconds = 30;
  s.GDaysToAdd = 0;
  s.GTSenseIgnoreUnknownTags = 0;
  s.GTSenseBeepDetections = true;
  s.GTSenseBeepWhenQuit = true;
  s.BLogDetections = 1;
}

class ConfigDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DefaultSettings();
    SetExportChooserFolder("");
    AttachLogWindow(nullptr);
    m_box.SetParameters("31", "127.0.0.1", 10000);
  }
  void TearDown() override {
    DefaultSettings();
    SetExportChooserFolder("");
    // A chip table loaded by a test is cleared so it does not reach the next one.
    ClearChipTable();
  }

  std::string Setting(const char* section, const char* key) const {
    // Reads the settings file on disk, not AppSettings; "<missing>" tells a key never written from
    // one written empty.
    return CIniFile::Read(SettingsFile(), section, key).value_or("<missing>");
  }

  CDataDirScope m_data;
  CScriptedPrompts m_prompts;
  CIpicoBox m_box;
};

// The box edits take the box's address and the other fields the settings; a 90-second reconnection
// opens on entry 3 of the choices, and the dialog opens topmost with its timer running.
TEST_F(ConfigDialogModelTest, OpensOnTheCurrentValuesAndTheFirstBox) {
  AppSettings().GBoxReconnectSeconds = 90;
  AppSettings().GDaysToAdd = 2;
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  EXPECT_EQ(dialog.boxHostText, "127.0.0.1");
  EXPECT_EQ(dialog.boxPortText, "10000");
  EXPECT_TRUE(dialog.BoxFieldsEnabled());
  EXPECT_EQ(dialog.exportFile, "/tmp/Lumetra.zid");
  EXPECT_EQ(dialog.directHost, "localhost");
  EXPECT_EQ(dialog.directPortText, "8283");
  EXPECT_EQ(dialog.reconnectSecondsText, "15");
  EXPECT_EQ(dialog.reconnectChoice, 3);
  EXPECT_EQ(dialog.daysToAdd, 2);
  EXPECT_TRUE(dialog.beepDetections);
  EXPECT_TRUE(dialog.IsTopmost());
  EXPECT_TRUE(dialog.TopmostTimerRunning());
}

TEST_F(ConfigDialogModelTest, AnIncompleteBoxAddressShowsBothEditsEmpty) {
  // A box without a host, or with port 0, shows both edits empty rather than half an address.
  for (const auto& [host, port] : {std::pair<std::string, int>{"", 10000}, {"10.0.0.9", 0}}) {
    m_box.SetParameters("31", host, port);
    CConfigDialogModel dialog(m_prompts);
    dialog.Open(m_box);
    EXPECT_EQ(dialog.boxHostText, "");
    EXPECT_EQ(dialog.boxPortText, "");
  }
}

TEST_F(ConfigDialogModelTest, OkChecksEveryFieldInOrderThenStoresAndAppliesTheBox) {
  struct Case {
    const char* name;
    std::string boxHost;
    std::string boxPort;
    std::string directPort;
    std::string reconnectSeconds;
    const char* message;  // null: accepted
    CConfigDialogModel::EField failed;
    bool serial;  // the box's link kind after OK
    int port;     // the box's port after OK
  };
  using F = CConfigDialogModel::EField;
  // The cases show the order of the checks, the direct port before the box address; a lower-case
  // com3 is still a serial link but skips the 9600 speed check, a host merely containing com stays
  // a network link, an empty box port is accepted as port 0, and blanks around the box fields are
  // dropped.
  const std::vector<Case> cases = {
      {"COM3 at 19200", "COM3", "19200", "8283", "15", "COM speed should be 9600...", F::kBoxPort,
       false, 10000},
      {"COM3 at 9600", "COM3", "9600", "8283", "15", nullptr, F::kNone, true, 9600},
      {"com3 escapes the speed check", "com3", "19200", "8283", "15", nullptr, F::kNone, true,
       19200},
      {"empty box port", "127.0.0.1", "", "8283", "15", nullptr, F::kNone, false, 0},
      {"blanks around the box fields", "  127.0.0.2 ", " 9000 ", "8283", "15", nullptr, F::kNone,
       false, 9000},
      {"box port not a number", "127.0.0.1", "10k", "8283", "15", "Invalid TCP/IP port number !!!!",
       F::kBoxPort, false, 10000},
      {"host name containing com", "timing.example.com", "10001", "8283", "15", nullptr, F::kNone,
       false, 10001},
      {"Korvan port 80", "127.0.0.1", "10000", "80", "15",
       "Tapez un nombre entier compris entre 1024 et 99999.", F::kDirectPort, false, 10000},
      {"Korvan port 100000", "127.0.0.1", "10000", "100000", "15",
       "Tapez un nombre entier compris entre 1024 et 99999.", F::kDirectPort, false, 10000},
      {"Korvan port empty", "127.0.0.1", "10000", "", "15", "Tapez un nombre entier.",
       F::kDirectPort, false, 10000},
      {"Korvan port with letters", "127.0.0.1", "10000", "82x3", "15", "Tapez un nombre entier.",
       F::kDirectPort, false, 10000},
      {"reconnection 5 s", "127.0.0.1", "10000", "8283", "5",
       "Tapez un nombre entier compris entre 10 et 180.", F::kReconnectSeconds, false, 10000},
      {"the port is checked before the box", "COM3", "1", "80", "15",
       "Tapez un nombre entier compris entre 1024 et 99999.", F::kDirectPort, false, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DefaultSettings();
    // The box is put back on its network address before each case, since an accepted case changes
    // it.
    ApplyLinkKind(m_box, "31", "127.0.0.1", 10000);
    m_prompts.messages.clear();
    CConfigDialogModel dialog(m_prompts);
    dialog.Open(m_box);
    dialog.boxHostText = c.boxHost;
    dialog.boxPortText = c.boxPort;
    dialog.directPortText = c.directPort;
    dialog.reconnectSecondsText = c.reconnectSeconds;
    dialog.directHost = "korvan.local";
    dialog.beepWhenQuit = false;
    // Ok already changes AppSettings, while the box link changes only in StoreConfiguration below.
    const bool accepted = dialog.Ok();
    EXPECT_EQ(accepted, c.message == nullptr);
    EXPECT_EQ(dialog.FailedField(), c.failed);
    if (c.message != nullptr) {
      EXPECT_THAT(m_prompts.messages, ElementsAre(c.message));
      // A refused OK stores nothing, so Cancel after it leaves every value as it was.
      EXPECT_EQ(AppSettings().Host.Get(), "localhost");
      EXPECT_TRUE(AppSettings().GTSenseBeepWhenQuit);
      continue;
    }
    EXPECT_THAT(m_prompts.messages, IsEmpty());
    EXPECT_EQ(AppSettings().Host.Get(), "korvan.local");
    EXPECT_FALSE(AppSettings().GTSenseBeepWhenQuit);
    StoreConfiguration(m_box, dialog);
    EXPECT_EQ(m_box.Link().IsSerial(), c.serial);
    std::string name;
    std::string host;
    int port = 0;
    m_box.Link().GetParameters(name, host, port);
    EXPECT_EQ(name, "31");
    EXPECT_EQ(host, std::string(TrimForTest(c.boxHost)));
    EXPECT_EQ(port, c.port);
    // The box port reaches the settings file as the port the link ended with.
    EXPECT_EQ(Setting("IpicoBoxes", "BoxPort0"), std::to_string(c.port));
  }
}

TEST_F(ConfigDialogModelTest, OkWritesTheWholeKeyListAndSetsTheRaceDaysAgain) {
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  dialog.exportFile = "/data/race.zid";
  dialog.directHost = "10.1.1.1";
  dialog.directPortText = "9000";
  dialog.reconnectSecondsText = "20";
  dialog.type2Only = false;
  dialog.reconnectChoice = 4;
  dialog.daysToAdd = 2;
  dialog.ignoreUnknownTags = true;
  dialog.beepDetections = false;
  dialog.beepWhenQuit = false;
  ASSERT_TRUE(dialog.Ok());
  StoreConfiguration(m_box, dialog);
  // Every key of the list is written, unchanged ones too; reconnection entry 4 is stored as 120
  // seconds and the flags as 0 or 1.
  const std::vector<std::pair<const char*, const char*>> settings = {
      {"GTSenseIgnoreInputMsDelta", "50"},
      {"GTSenseIgnoreOutputMsDelta", "300"},
      {"GTSenseReadMsDelta", "1"},
      {"GTSenseExportFile", "/data/race.zid"},
      {"BLogDetections", "1"},
      {"GBoxReconnectSeconds", "120"},
      {"GDaysToAdd", "2"},
      {"GTSenseType2Only", "0"},
      {"GTSenseBeepDetections", "0"},
      {"GTSenseBeepWhenQuit", "0"},
      {"GTSenseIgnoreUnknownTags", "1"}};
  for (const auto& [key, value] : settings) {
    EXPECT_EQ(Setting("Settings", key), value) << key;
  }
  EXPECT_EQ(Setting("DirectConnection", "Port"), "9000");
  EXPECT_EQ(Setting("DirectConnection", "Host"), "10.1.1.1");
  EXPECT_EQ(Setting("DirectConnection", "ReconnectSeconds"), "20");
  EXPECT_EQ(Setting("IpicoBoxes", "BoxHost0"), "127.0.0.1");
  EXPECT_EQ(Setting("IpicoBoxes", "BoxPort0"), "10000");
  EXPECT_EQ(Setting("IpicoBoxes", "BoxIdDetector0"), "31");
  // Two days added: today is the third race day.
  EXPECT_EQ(ReferenceDate(2), LocalDateText(std::time(nullptr)));
}

TEST_F(ConfigDialogModelTest, BoxFieldsAreLeftAloneWhileTheLinkIsActive) {
  m_box.SetConnecting(true);
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  EXPECT_FALSE(dialog.BoxFieldsEnabled());
  dialog.boxHostText = "COM1";
  dialog.boxPortText = "oops";
  dialog.BoxFieldsChanged();
  ASSERT_TRUE(dialog.Ok());  // no address check while the box is in use
  EXPECT_THAT(m_prompts.messages, IsEmpty());
  StoreConfiguration(m_box, dialog);
  EXPECT_FALSE(m_box.Link().IsSerial());
  std::string name;
  std::string host;
  int port = 0;
  m_box.Link().GetParameters(name, host, port);
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 10000);
  m_box.SetConnecting(false);
}

TEST_F(ConfigDialogModelTest, TheQuietCheckKeepsTheLastGoodAddress) {
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  // Each edit is checked without a message; an address that fails, such as COM2 at 96, leaves the
  // copy on the last one that passed.
  dialog.boxHostText = "COM2";
  dialog.boxPortText = "9600";
  dialog.BoxFieldsChanged();
  EXPECT_EQ(dialog.BoxCopy().host, "COM2");
  dialog.boxPortText = "96";
  dialog.BoxFieldsChanged();  // refused quietly
  EXPECT_EQ(dialog.BoxCopy().port, 9600);
  EXPECT_THAT(m_prompts.messages, IsEmpty());
}

TEST_F(ConfigDialogModelTest, UnlistedReconnectionDelayOpensOnTheSecondEntry) {
  // 45 seconds is not among the choices, so the dialog opens on entry 1 and Ok stores that entry's
  // 30 seconds.
  WriteWholeFile(SettingsFile(), "[Settings]\r\nGBoxReconnectSeconds=45\r\n");
  ReadStartupSettings();
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  EXPECT_EQ(dialog.reconnectChoice, 1);
  EXPECT_STREQ(kBoxReconnectChoices[dialog.reconnectChoice].text,
               "Try to reconnect for 30 seconds");
  ASSERT_TRUE(dialog.Ok());
  EXPECT_EQ(AppSettings().GBoxReconnectSeconds, 30);
}

TEST_F(ConfigDialogModelTest, GarbageInEveryKeyOpensOnSafeValuesAndOkWritesAValidFile) {
  // Every key holds text that does not read or is out of range, and each opens on a fallback:
  // direct port 8283 and 15 seconds, GDaysToAdd 12 as 0, a read delta of 999999 as 1 and an output
  // delta of -7 as 300.
  WriteWholeFile(SettingsFile(),
                 "[Settings]\r\nGTSenseIgnoreInputMsDelta=zz\r\nGTSenseIgnoreOutputMsDelta=-7\r\n"
                 "GTSenseReadMsDelta=999999\r\nGTSenseExportFile=\r\nGTSenseType2Only=maybe\r\n"
                 "GBoxReconnectSeconds=soon\r\nGDaysToAdd=12\r\nGTSenseBeepDetections=??\r\n"
                 "GTSenseBeepWhenQuit=x\r\nGTSenseIgnoreUnknownTags=yes\r\n"
                 "[DirectConnection]\r\nPort=http\r\nHost=\r\nReconnectSeconds=forever\r\n"
                 "[IpicoBoxes]\r\nBoxHost0=%%~!\r\nBoxPort0=port\r\nBoxIdDetector0=\r\n");
  ReadStartupSettings();
  ReadBeepSettings();
  // The file is read and applied to the box as at startup before the dialog opens.
  ApplyBoxConfiguration(m_box);

  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  EXPECT_EQ(dialog.directPortText, "8283");
  EXPECT_EQ(dialog.reconnectSecondsText, "15");
  EXPECT_EQ(dialog.reconnectChoice, 0);  // "soon" reads as 0: a sound alert only
  EXPECT_EQ(dialog.daysToAdd, 0);
  // The unreadable box port gives port 0, so the edits show empty as for any incomplete address.
  EXPECT_EQ(dialog.boxPortText, "");
  CConfigAdvancedDialogModel advanced(m_prompts);
  advanced.Open();
  EXPECT_EQ(advanced.readDeltaText, "1");
  EXPECT_EQ(advanced.outputDeltaText, "300");
  ASSERT_TRUE(advanced.Ok());
  // Both dialogs accept their fallback values without a message.
  ASSERT_TRUE(dialog.Ok());
  EXPECT_THAT(m_prompts.messages, IsEmpty());
  StoreConfiguration(m_box, dialog);

  EXPECT_EQ(Setting("DirectConnection", "Port"), "8283");
  EXPECT_EQ(Setting("DirectConnection", "ReconnectSeconds"), "15");
  EXPECT_EQ(Setting("Settings", "GDaysToAdd"), "0");
  EXPECT_EQ(Setting("Settings", "GBoxReconnectSeconds"), "0");
  EXPECT_EQ(Setting("Settings", "GTSenseType2Only"), "0");  // no digits: false
  EXPECT_EQ(Setting("Settings", "GTSenseReadMsDelta"), "1");
  EXPECT_EQ(Setting("Settings", "GTSenseIgnoreOutputMsDelta"), "300");
  // The unreadable box port is written back as 0.
  EXPECT_EQ(Setting("IpicoBoxes", "BoxPort0"), "0");
  // The file reads back to the same values.
  ReadStartupSettings();
  CConfigDialogModel again(m_prompts);
  again.Open(m_box);
  // Reading the written file back and pressing Ok again is accepted, so the written values pass
  // every check.
  EXPECT_TRUE(again.Ok());
}

TEST_F(ConfigDialogModelTest, AdvancedValuesAreCheckedAgainstTheirRanges) {
  struct Case {
    std::string input, output, read;
    const char* message;  // null: accepted
    CConfigAdvancedDialogModel::EField failed;
  };
  using F = CConfigAdvancedDialogModel::EField;
  // The ranges are 0 to 5000 for input, 50 to 5000 for output and 1 to 20 for reading, both ends
  // included; "5 0" is not an integer, and a refused Ok leaves the input delta at its default 50.
  const std::vector<Case> cases = {
      {"0", "50", "20", nullptr, F::kNone},
      {"5000", "5000", "1", nullptr, F::kNone},
      {"5001", "300", "1", "Tapez un nombre entier compris entre 0 et 5000.", F::kInputDelta},
      {"50", "49", "1", "Tapez un nombre entier compris entre 50 et 5000.", F::kOutputDelta},
      {"50", "300", "0", "Tapez un nombre entier compris entre 1 et 20.", F::kReadDelta},
      {"5 0", "300", "1", "Tapez un nombre entier.", F::kInputDelta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + "/" + c.output + "/" + c.read);
    DefaultSettings();
    m_prompts.messages.clear();
    CConfigAdvancedDialogModel advanced(m_prompts);
    advanced.Open();
    advanced.inputDeltaText = c.input;
    advanced.outputDeltaText = c.output;
    advanced.readDeltaText = c.read;
    EXPECT_EQ(advanced.Ok(), c.message == nullptr);
    EXPECT_EQ(advanced.FailedField(), c.failed);
    if (c.message != nullptr) {
      EXPECT_THAT(m_prompts.messages, ElementsAre(c.message));
      EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, 50);
    } else {
      // An accepted Ok puts the new values into AppSettings at once.
      EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, std::stoi(c.input));
      EXPECT_EQ(AppSettings().GTSenseReadMsDelta, std::stoi(c.read));
    }
  }
}

TEST_F(ConfigDialogModelTest, FactorySettingsThenCancelChangeNothing) {
  AppSettings().GTSenseIgnoreInputMsDelta = 900;
  AppSettings().GTSenseIgnoreOutputMsDelta = 1200;
  AppSettings().GTSenseReadMsDelta = 7;
  CConfigAdvancedDialogModel advanced(m_prompts);
  advanced.Open();
  EXPECT_EQ(advanced.inputDeltaText, "900");
  // Restoring the factory values changes only the edits, to 50, 300 and 1.
  advanced.RestoreFactorySettings();
  EXPECT_EQ(advanced.inputDeltaText, "50");
  EXPECT_EQ(advanced.outputDeltaText, "300");
  EXPECT_EQ(advanced.readDeltaText, "1");
  // Cancel: the model is dropped without OK.
  EXPECT_EQ(AppSettings().GTSenseIgnoreInputMsDelta, 900);
  EXPECT_EQ(AppSettings().GTSenseIgnoreOutputMsDelta, 1200);
  EXPECT_EQ(AppSettings().GTSenseReadMsDelta, 7);
  // Nothing reaches the file either.
  EXPECT_EQ(Setting("Settings", "GTSenseIgnoreInputMsDelta"), "<missing>");
}

TEST_F(ConfigDialogModelTest, TopmostForSevenAndAHalfSecondsUnlessTheOperatorEdits) {
  CConfigDialogModel untouched(m_prompts);
  untouched.Open(m_box);
  // Without an edit, the timer's expiry drops the topmost state.
  untouched.TopmostTimerExpired();
  EXPECT_FALSE(untouched.IsTopmost());

  using Edit = void (*)(CConfigDialogModel&);
  const std::vector<Edit> edits = {[](CConfigDialogModel& d) { d.BoxFieldsChanged(); },
                                   [](CConfigDialogModel& d) { d.DirectFieldsChanged(); },
                                   [](CConfigDialogModel& d) { d.AdvancedOpened(); }};
  // An edit to the box fields, an edit to the direct fields or opening the advanced dialog stops
  // the timer, so a later expiry leaves the dialog topmost.
  for (Edit edit : edits) {
    CConfigDialogModel dialog(m_prompts);
    dialog.Open(m_box);
    edit(dialog);
    EXPECT_FALSE(dialog.TopmostTimerRunning());
    dialog.TopmostTimerExpired();
    EXPECT_TRUE(dialog.IsTopmost());
  }
  EXPECT_EQ(kConfigTopmostMs, 7500);
}

TEST_F(ConfigDialogModelTest, ExportFileChooserAddsTheExtensionAndRemembersItsFolder) {
  struct Case {
    const char* chosen;
    const char* stored;
  };
  // ".zid" is added unless the name already ends with it in any letter case; a name that is just
  // zid, or ends in .txt, still gets the extension.
  const std::vector<Case> cases = {{"/data/results", "/data/results.zid"},
                                   {"/data/RESULTS.ZID", "/data/RESULTS.ZID"},
                                   {"/data/a.Zid", "/data/a.Zid"},
                                   {"/data/results.txt", "/data/results.txt.zid"},
                                   {"/data/zid", "/data/zid.zid"}};
  for (const Case& c : cases) {
    CConfigDialogModel dialog(m_prompts);
    dialog.Open(m_box);
    dialog.ExportFileChosen(c.chosen);
    EXPECT_EQ(dialog.exportFile, c.stored) << c.chosen;
  }
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  dialog.ExportFileChosen("");  // cancelled
  // The file stays the one the dialog opened on.
  EXPECT_EQ(dialog.exportFile, "/tmp/Lumetra.zid");
  // The next chooser of the run starts in the folder chosen last.
  EXPECT_EQ(dialog.ExportChooserProposal(), "/data/Lumetra.zid");
  EXPECT_EQ(CConfigDialogModel::ExportChooserTitle(), "Export file");
  EXPECT_STREQ(kExportFileFilter, "Detection file (*.zid)");
}

TEST_F(ConfigDialogModelTest, ReloadReportsTheChipTableLoad) {
  CConfigDialogModel dialog(m_prompts);
  dialog.Open(m_box);
  // With neither table file present, reload returns false and says so.
  EXPECT_FALSE(dialog.ReloadChipTable());
  EXPECT_THAT(m_prompts.messages,
              ElementsAre("### No chip translation table found (file ChipTable.dtb or "
                          "IpicoTable.dtb)"));
  // Two lines give two entries, and the message names the file that was loaded.
  WriteWholeFile(m_data.File("IpicoTable.dtb"), "12 04A1B2\r\n13 04A1B3\r\n");
  m_prompts.messages.clear();
  EXPECT_TRUE(dialog.ReloadChipTable());
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0], StartsWith("+++ Chip translation table loaded (2 entries)"));
  EXPECT_THAT(m_prompts.messages[0], HasSubstr("IpicoTable.dtb"));
  EXPECT_EQ(GetChipTableCount(), 2);
}

}  // namespace
