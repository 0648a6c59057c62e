#pragma once

#include "ftp/FtpServer.h"

// The logic of CDlgFtpParameters, without widgets: the default server of section
// "FtpSettings" ("Label", "Site", "User", "Password", "Directory"). OK stores the five edits as
// they are, Cancel stores nothing.
class CFtpParametersDialogModel {
 public:
  // Fills the edits from the settings.
  void Open();
  // Stores the edits under the same keys.
  void Ok() const;
  void Cancel() const {}

  CFtpServer edits;  // label, site, user, password (shown hidden), directory
};
