/*
 * Gives each import test an empty chip table at start and end, a fixed time zone, and its own
 * temporary folder for input files. Span builds a search over one day from two times of day.
 * CRecordingReport keeps every line, progress text and warning a search reports, so tests can
 * check them afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chiptable/ChipTable.h"
#include "core/Chrono.h"
#include "import/BoxFileParser.h"
#include "support/TempDir.h"

// Collects what a search reports.
class CRecordingReport : public IImportReport {
 public:
  void AddInfo(const std::string& line) override { lines.push_back(line); }
  bool ShowProgress(const std::string& text) override {
    progress.push_back(text);
    return false;
  }
  void PlayWarning() override { ++warnings; }
  std::vector<std::string> lines;
  std::vector<std::string> progress;
  int warnings = 0;
};

// A local date-time of the test's time zone.
inline CChrono Local(const char* date, const char* time) {
  CChrono value;
  EXPECT_TRUE(value.ParseDateTimeMs(date, time)) << date << " " << time;
  return value;
}

class ImportFixture : public ::testing::Test {
 protected:
  ImportFixture() { ClearChipTable(); }
  ~ImportFixture() override { ClearChipTable(); }

  // A search of 12 June 2026 between the two times.
  CBoxFileSearch Span(const char* from, const char* to) {
    CBoxFileSearch search;
    search.start = Local("20260612", from);
    search.end = Local("20260612", to);
    search.midnight = Local("20260612", "00:00:00.0");
    return search;
  }

  std::string File(const std::string& content) {
    // Each call makes a new name (box1.csv, box2.csv, and so on), so the files of one test never
    // overwrite each other.
    const std::string path = m_dir.File("box" + std::to_string(++m_files) + ".csv");
    WriteWholeFile(path, content);
    return path;
  }

  // Declared before m_dir, so the zone is set before the folder is made and restored after it is
  // removed.
  CTimeZoneScope m_zone{"Europe/Paris"};
  CTempDir m_dir;
  int m_files = 0;
};
