#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/Chrono.h"
#include "detections/RecordedList.h"
#include "export/WorkResult.h"
#include "support/TempDir.h"

// A data folder of its own and an empty recorded list for each export test.
class ExportFixture : public ::testing::Test {
 protected:
  ExportFixture() {
    ClearResults();
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(50);
  }
  ~ExportFixture() override {
    DetachLogWindow();
    ClearResults();
  }

  // Records a detection at a time of day given as "HH:MM:SS.hh", without a journal.
  static CZidResultPtr Record(const std::string& detector, const std::string& bib,
                              const std::string& time) {
    CChrono timeOfDay;
    EXPECT_TRUE(timeOfDay.ParseTime(time)) << time;
    return AddResult(detector, bib, CChrono(1781082303, 0), timeOfDay, 0, false);
  }

  CDataDirScope m_data;
};

// A working copy made directly, for the statistics.
inline std::unique_ptr<CWorkResult> Work(const std::string& detector, const std::string& bib,
                                         const std::string& timeText) {
  CZidResult recorded;
  recorded.detectorId = detector;
  recorded.bib = bib;
  recorded.timeText = timeText;
  return std::make_unique<CWorkResult>(recorded);
}

// Output of a command, for reading archives back with the system's own tools.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  ::pclose(pipe);
  return output;
}

// "name<TAB>size" per entry, in archive order, read back with Python's zipfile.
inline std::string ZipEntries(const std::string& archive) {
  return CommandOutput(
      "/usr/bin/python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist(): print(i.filename + '\\t' + str(i.file_size) + '\\t' + "
      "str(i.compress_type))\" '" +
      archive + "' 2>&1");
}

// The content of one archive entry.
inline std::string ZipEntryContent(const std::string& archive, const std::string& name) {
  return CommandOutput(
      "/usr/bin/python3 -c \"import sys, zipfile\n"
      "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\" '" +
      archive + "' '" + name + "'");
}
