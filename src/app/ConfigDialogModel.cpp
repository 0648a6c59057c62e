/*
 * Backs the main configuration dialog. Open copies the process-wide settings and the first box's
 * address into editable fields; the change handlers stop the topmost timer and keep a local copy
 * of the box address. The export chooser helpers normalise the chosen path and remember its folder
 * in g_exportChooserFolder for the whole run. Ok checks before it writes, and StoreConfiguration
 * is meant to follow a successful Ok: it applies the box address and writes the dialog's keys and
 * the box configuration in one batch.
 */
#include "app/ConfigDialogModel.h"

#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "boxes/IpicoBox.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "platform/TextUtil.h"

namespace {

// This is shared by every dialog instance, so the folder survives closing and reopening the
// dialog.
std::string g_exportChooserFolder;  // main thread only

std::string RangeText(int value, CIntegerRange range, int factory) {
  return std::to_string(value >= range.minimum && value <= range.maximum ? value : factory);
}

// An unlisted value falls back to the default entry: 45 matches none of 0, 30, 60, 90 or 120 and
// gives index 1 (30 seconds).
int ReconnectChoiceOf(int seconds) {
  for (int i = 0; i < kBoxReconnectChoiceCount; ++i) {
    if (kBoxReconnectChoices[i].seconds == seconds) return i;
  }
  return kDefaultReconnectChoice;
}

// Either separator counts: "C:\\a\\b.zid" gives "C:\\a", and "b.zid" with no separator gives "".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ExportChooserFolder() {
  return g_exportChooserFolder;
}

void SetExportChooserFolder(const std::string& folder) {
  g_exportChooserFolder = folder;
}

void CConfigDialogModel::Open(const CIpicoBox& box) {
  const CSettingsValues& s = AppSettings();
  exportFile = s.GTSenseExportFile.Get();
  directHost = s.Host.Get();
  directPortText = RangeText(s.Port, kDirectPortRange, kFactoryDirectPort);
  reconnectSecondsText =
      RangeText(s.ReconnectSeconds, kReconnectSecondsRange, kFactoryReconnectSeconds);
  type2Only = s.GTSenseType2Only;
  ignoreUnknownTags = s.GTSenseIgnoreUnknownTags != 0;
  beepDetections = s.GTSenseBeepDetections;
  beepWhenQuit = s.GTSenseBeepWhenQuit;
  reconnectChoice = ReconnectChoiceOf(s.GBoxReconnectSeconds);
  const int days = s.GDaysToAdd;
  // An out-of-range day count selects the first entry (no days added).
  daysToAdd = days >= 0 && days < kDaysToAddChoiceCount ? days : 0;

  std::string name;
  box.Link().GetParameters(name, m_boxCopy.host, m_boxCopy.port);
  // An empty host or port 0 shows blank edits, while m_boxCopy keeps what the link reported.
  if (m_boxCopy.host.empty() || m_boxCopy.port == 0) {
    boxHostText.clear();
    boxPortText.clear();
  } else {
    boxHostText = m_boxCopy.host;
    boxPortText = std::to_string(m_boxCopy.port);
  }
  // This is captured once at opening and governs BoxFieldsEnabled, BoxFieldsChanged and the box
  // check in Ok until the next Open.
  m_boxActive = box.Link().IsActive();
  // The dialog opens on top with the timer running. An edit stops the timer but leaves the dialog
  // on top.
  m_topmost = true;
  m_topmostTimer = true;
  m_failed = EField::kNone;
  m_open = true;
}

void CConfigDialogModel::BoxFieldsChanged() {
  StopTopmostTimer();
  // The timer is stopped even when the edit is then ignored. A failed check leaves the copy
  // unchanged, and its message is discarded.
  if (!m_open || m_boxActive) return;
  CBoxAddress address;
  std::string message;
  if (CheckBoxAddress(boxHostText, boxPortText, address, message)) m_boxCopy = address;
}

void CConfigDialogModel::DirectFieldsChanged() {
  StopTopmostTimer();
}

void CConfigDialogModel::TopmostTimerExpired() {
  // Once an edit has stopped the timer, a late expiry changes nothing.
  if (!m_topmostTimer) return;
  m_topmostTimer = false;
  m_topmost = false;
}

std::string CConfigDialogModel::ExportChooserTitle() {
  return Tr("Export file", "Fichier d'export");
}

std::string CConfigDialogModel::ExportChooserProposal() const {
  const std::string folder = ExportChooserFolder();
  // Before any choice in this run, the current export file is proposed as it stands.
  if (folder.empty()) return exportFile;
  return folder + "/" + NameOf(exportFile);
}

void CConfigDialogModel::ExportFileChosen(const std::string& path) {
  if (path.empty()) return;
  std::string chosen = path;
  // For example, "run.ZID" is kept, "run" becomes "run.zid", and the three-character "a.z" becomes
  // "a.z.zid".
  if (chosen.size() < 4 ||
      !EqualsNoCase(std::string_view(chosen).substr(chosen.size() - 4), ".zid")) {
    chosen += ".zid";
  }
  // A path with no separator stores "", so the next proposal falls back to exportFile unchanged.
  SetExportChooserFolder(FolderOf(chosen));
  exportFile = chosen;
}

bool CConfigDialogModel::ReloadChipTable() {
  std::string report;
  const bool loaded = FindAndLoadChipTable("IpicoTable.dtb", report);
  LogFormat("Internal", 0, "%s", report.c_str());
  m_prompts.ShowMessage(report, loaded ? EPromptIcon::kInformation : EPromptIcon::kExclamation);
  return loaded;
}

bool CConfigDialogModel::Ok() {
  m_failed = EField::kNone;
  std::string message;
  int port = 0;
  int reconnectSeconds = 0;
  // In this else-if chain only the first failing check fills message, so the prompt names one
  // field.
  if (!CheckIntegerField(directPortText, kDirectPortRange, port, message)) {
    m_failed = EField::kDirectPort;
  } else if (!CheckIntegerField(reconnectSecondsText, kReconnectSecondsRange, reconnectSeconds,
                                message)) {
    m_failed = EField::kReconnectSeconds;
  } else if (!m_boxActive) {
    CBoxAddress address;
    if (CheckBoxAddress(boxHostText, boxPortText, address, message)) {
      m_boxCopy = address;
    } else {
      // A bad number is the port's; a serial port at another speed is corrected there too.
      m_failed = EField::kBoxPort;
    }
  }
  if (m_failed != EField::kNone) {
    m_prompts.ShowMessage(message, EPromptIcon::kExclamation);
    return false;
  }
  CSettingsValues& s = AppSettings();
  s.GTSenseExportFile.Set(exportFile);
  s.Port = port;
  s.Host.Set(directHost);
  s.ReconnectSeconds = reconnectSeconds;
  s.GTSenseType2Only = type2Only;
  // Out-of-range indices are clamped because the window writes reconnectChoice directly.
  const int choice = reconnectChoice >= 0 && reconnectChoice < kBoxReconnectChoiceCount
                         ? reconnectChoice
                         : kDefaultReconnectChoice;
  s.GBoxReconnectSeconds = kBoxReconnectChoices[choice].seconds;
  s.GTSenseBeepWhenQuit = beepWhenQuit;
  s.GTSenseBeepDetections = beepDetections;
  s.GTSenseIgnoreUnknownTags = ignoreUnknownTags ? 1 : 0;
  s.GDaysToAdd = daysToAdd >= 0 && daysToAdd < kDaysToAddChoiceCount ? daysToAdd : 0;
  return true;
}

void StoreConfiguration(CIpicoBox& box, const CConfigDialogModel& dialog) {
  // A link that came up meanwhile is its thread's: it keeps its address until disconnected.
  if (dialog.AppliesBox() && !box.Link().IsActive() && !box.HasUnjoinedThread()) {
    ApplyBoxAddress(box, dialog.BoxCopy());
  }
  const CSettingsValues& s = AppSettings();
  const char* S = kSettingsSection;
  const char* D = kDirectConnectionSection;
  CSettingsBatch batch;
  batch.WriteInt(S, "GTSenseIgnoreInputMsDelta", s.GTSenseIgnoreInputMsDelta);
  batch.WriteInt(S, "GTSenseIgnoreOutputMsDelta", s.GTSenseIgnoreOutputMsDelta);
  batch.WriteInt(S, "GTSenseReadMsDelta", s.GTSenseReadMsDelta);
  batch.WriteText(S, "GTSenseExportFile", s.GTSenseExportFile.Get());
  batch.WriteInt(S, "BLogDetections", s.BLogDetections);
  batch.WriteInt(D, "Port", s.Port);
  batch.WriteText(D, "Host", s.Host.Get());
  batch.WriteInt(D, "ReconnectSeconds", s.ReconnectSeconds);
  batch.WriteInt(S, "GBoxReconnectSeconds", s.GBoxReconnectSeconds);
  batch.WriteInt(S, "GDaysToAdd", s.GDaysToAdd);
  batch.WriteFlag(S, "GTSenseType2Only", s.GTSenseType2Only);
  SetReferenceDates();
  batch.WriteFlag(S, "GTSenseBeepDetections", s.GTSenseBeepDetections);
  batch.WriteFlag(S, "GTSenseBeepWhenQuit", s.GTSenseBeepWhenQuit);
  batch.WriteInt(S, "GTSenseIgnoreUnknownTags", s.GTSenseIgnoreUnknownTags);
  // The box configuration joins the same batch, so the file is rewritten once, at Commit.
  SaveBoxConfiguration(box, batch);
  batch.Commit();  // a failed write is ignored
}
