/*
 * Loads and stores the five fields of the default server in the "FtpSettings" section. Open fills
 * the edits before they are shown, and Ok writes them back unchanged.
 */
#include "ftp/FtpParametersDialogModel.h"

#include "base/Settings.h"

namespace {

constexpr const char* kSection = "FtpSettings";

}  // namespace

void CFtpParametersDialogModel::Open() {
  edits.label = ReadTextSetting(kSection, "Label", "");
  edits.site = ReadTextSetting(kSection, "Site", "");
  edits.user = ReadTextSetting(kSection, "User", "");
  edits.password = ReadTextSetting(kSection, "Password", "");
  edits.directory = ReadTextSetting(kSection, "Directory", "");
}

void CFtpParametersDialogModel::Ok() const {
  // Nothing is trimmed or checked, so empty fields are written as they are.
  WriteTextSetting(kSection, "Label", edits.label);
  WriteTextSetting(kSection, "Site", edits.site);
  WriteTextSetting(kSection, "User", edits.user);
  WriteTextSetting(kSection, "Password", edits.password);
  WriteTextSetting(kSection, "Directory", edits.directory);
}
