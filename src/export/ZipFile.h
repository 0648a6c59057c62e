#pragma once

#include <string>
#include <vector>

// Creates the archive anew and stores the source in it, deflated: one entry for a plain file,
// one entry per plain file directly inside a folder (sub-folders are not descended into),
// named by the file name only and dated by the file's last write in local time. Copies in
// blocks of 8192 bytes. 0 on success; -104 when the buffer cannot be had; -1 when the archive
// cannot be created or a source cannot be opened or read in full; else the failing step's
// minizip code. Failures are printed on standard output.
int zpZipFile(const std::string& source, const std::string& archive);

// The same for a given list of files, stored in list order: an export archives only the files
// it wrote, whatever else shares their folder.
int zpZipFiles(const std::vector<std::string>& files, const std::string& archive);
