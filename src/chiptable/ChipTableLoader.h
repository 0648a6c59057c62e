#pragma once

#include <string>

// Finding and reading the chip translation table file.

inline constexpr const char* kChipTableFileName = "ChipTable.dtb";

// Reads a chip table file into the table, under the table lock. The rows are built aside and
// replace the table once the file is read; a refused file (missing, not a regular file, empty,
// UTF-16, unreadable, more than kMaxChipTableEntries rows) leaves the table empty and says why
// in reason. A file without a single row loads as a table of 0 entries. reason is cleared on
// success.
bool LoadChipTable(const std::string& path, std::string& reason);

// Loads the first of these files that exists: SharedDataFolder()/ChipTable.dtb,
// SharedDataFolder()/secondFileName, ProgramFolder()/ChipTable.dtb,
// ProgramFolder()/secondFileName. message gets the one-line report. When none exists the
// table in memory stays as it was.
bool FindAndLoadChipTable(const std::string& secondFileName, std::string& message);
