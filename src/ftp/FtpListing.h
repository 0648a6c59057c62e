#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One file of a remote listing.
class CFtpFileDesc {
 public:
  virtual ~CFtpFileDesc() = default;

  std::string name;
  int64_t size = 0;  // bytes; the whole length, not its low 32 bits
};

using CFtpFileList = std::vector<CFtpFileDesc>;

// Outcome of a listing whose connection and folder were fine but whose listing failed.
inline constexpr int kFtpResultListError = -4;

// Lists the files of a remote folder whose names match a shell pattern (fnmatch; empty or
// "*.*" match every name), in listing order; folders are left out. Passive as
// "BGetFileListInPassiveMode" of "FtpSettings" says. 0; -2 with "Can't connect to site %s";
// -3 with "SetCurrentDirectory Error: %d (0x%X)"; -4 with the listing's error text.
int ListRemoteFiles(const std::string& site, const std::string& user, const std::string& password,
                    const std::string& directory, const std::string& pattern, CFtpFileList& files,
                    std::string& error);

// Reads the reply of MLSD (machine facts) or, failing that command, of LIST (Unix "ls -l" or
// DOS style lines). Lines that are no file entry are skipped.
CFtpFileList ParseMlsdListing(std::string_view listing);
CFtpFileList ParseListListing(std::string_view listing);
// True when the name matches the pattern as ListRemoteFiles matches it.
bool FtpNameMatches(const std::string& pattern, const std::string& name);
