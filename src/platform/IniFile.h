#pragma once

#include <optional>
#include <string>
#include <string_view>

// Private-profile (ini) files with the Windows semantics the settings rely on: sections and
// keys compare case-insensitively, the first matching section and key win, surrounding
// blanks and one pair of matching quotes around a value are dropped, lines that are neither
// a section header nor a key line are kept but ignored. A write rewrites the whole file,
// keeping every other line, through a temporary file renamed into place (a crash never
// leaves half a file); the file is readable by its owner only. Thread-safe.
class CIniFile {
 public:
  // A value longer than this is cut by the read (the settings' 2048-byte buffer).
  static constexpr std::size_t kMaxValueLength = 2047;
  // Larger files are not settings files: reads see no keys and writes leave them alone.
  static constexpr std::size_t kMaxFileSize = 64u * 1024 * 1024;

  // The value of the key, or nothing when the file, the section or the key is missing.
  static std::optional<std::string> Read(const std::string& path, std::string_view section,
                                         std::string_view key);
  // Sets the key, adding the section and the key when missing. False when the file cannot
  // be written (the file is then left as it was).
  static bool Write(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
};

// The integer reading of a profile value: its leading decimal digits as an unsigned number
// (wrapping like the 32-bit original), 0 when it starts with no digit.
unsigned ParseProfileInt(std::string_view value);
