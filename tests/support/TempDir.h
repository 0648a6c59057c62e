#pragma once

#include <string>

// A fresh temporary folder for one test, removed with everything in it at the end.
class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Points LUMETRA_DATA_DIR at a temporary folder for the life of the object and resets the
// cached folders, the settings file and the log file to it; restores everything after.
class CDataDirScope {
 public:
  CDataDirScope();
  ~CDataDirScope();
  CDataDirScope(const CDataDirScope&) = delete;
  CDataDirScope& operator=(const CDataDirScope&) = delete;

  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }

 private:
  CTempDir m_dir;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Sets TZ for the life of the object (and calls tzset), restoring the old value after.
class CTimeZoneScope {
 public:
  explicit CTimeZoneScope(const char* tz);
  ~CTimeZoneScope();
  CTimeZoneScope(const CTimeZoneScope&) = delete;
  CTimeZoneScope& operator=(const CTimeZoneScope&) = delete;

 private:
  bool m_hadOld = false;
  std::string m_old;
};
