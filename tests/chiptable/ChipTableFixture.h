#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Language.h"
#include "chiptable/ChipTable.h"
#include "support/TempDir.h"

// Every chip table test starts and ends with an empty table and English texts, and writes
// its files into its own temporary folder.
class ChipTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearChipTable();
    SetFrenchLanguage(false);
  }
  void TearDown() override {
    ClearChipTable();
    SetFrenchLanguage(false);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir.File(name);
    WriteWholeFile(path, bytes);
    return path;
  }

  static std::string ChipOfBib(uint16_t bib) {
    std::string chip;
    LookupChip(bib, chip);
    return chip;
  }

  CTempDir m_dir;
};
