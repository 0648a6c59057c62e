#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/Folders.h"
#include "base/Settings.h"

// A temporary data folder for one benchmark, made the program's data folder and removed after.
struct CBenchFolder {
  CBenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumetra-bench-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
    setenv("LUMETRA_DATA_DIR", path.c_str(), 1);
    ForgetCachedFolders();
    SetSettingsFile(SettingsFilePath());
  }
  ~CBenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};
