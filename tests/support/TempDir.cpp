/*
 * Gives a test its own scratch folder, removed at the end, and scopes that redirect the program's
 * data folder, settings file and log file, or TZ, for one test; each destructor undoes its
 * constructor.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Folders.h"
#include "base/Log.h"
#include "base/Settings.h"

CTempDir::CTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumetra-test-XXXXXX").string();
  // mkdtemp replaces XXXXXX in place; on failure the test is marked failed but m_path still holds
  // the unreplaced pattern.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
  m_path = pattern;
}

CTempDir::~CTempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(m_path, ec);
}

// m_dir is built before this body runs, so the folder exists when its path is exported.
CDataDirScope::CDataDirScope() {
  setenv("LUMETRA_DATA_DIR", m_dir.Path().c_str(), 1);
  ForgetCachedFolders();
  SetSettingsFile(SettingsFilePath());
  SetLogFile(LogFilePath());
}

// Reverses the constructor, detaching the log window before the log file is cleared.
CDataDirScope::~CDataDirScope() {
  DetachLogWindow();
  SetLogFile("");
  SetSettingsFile("");
  unsetenv("LUMETRA_DATA_DIR");
  ForgetCachedFolders();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

CTimeZoneScope::CTimeZoneScope(const char* tz) {
  if (const char* old = getenv("TZ")) {
    m_hadOld = true;
    m_old = old;
  }
  setenv("TZ", tz, 1);
  // tzset makes the C library reread TZ now; the old value was copied because setenv may
  // invalidate getenv's pointer.
  tzset();
}

CTimeZoneScope::~CTimeZoneScope() {
  if (m_hadOld) {
    setenv("TZ", m_old.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
