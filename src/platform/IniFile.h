#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniRewrite.h"

// What a path holds, as far as settings go.
enum class EIniState {
  kMissing,      // nothing there: reads see no keys, a write creates it
  kSettings,     // a settings file
  kNotSettings,  // bytes that are not a settings file (binary bytes, or text without a section)
  kUnreadable,   // there, but cannot be read (no permission, a folder, a pipe, an I/O error)
  kTooLarge,     // larger than kMaxFileSize
};

// Private-profile (ini) files with the Windows semantics the settings rely on: sections and
// keys compare case-insensitively, the first matching section and key win, surrounding
// blanks and one pair of matching quotes around a value are dropped, lines that are neither
// a section header nor a key line are kept but ignored.
//
// A parsed copy of each file is kept and read again only when the file changes on disk (its
// device, inode, size, or change or modification time), so frequent reads of a large file cost
// a stat each. A copy is kept only once the file has been still for a moment, so a change that
// leaves the same size and time stamp cannot hide behind it.
//
// Writes rewrite the whole file, keeping the bytes of every other line, through a temporary
// file renamed into place (a crash never leaves half a file); the file is readable by its owner
// only. A file that is not a settings file, cannot be read or is too large is never written.
// Thread-safe: readers never wait for a writer's disk work.
class CIniFile {
 public:
  // A value longer than this is cut by the read (the settings' 2048-byte buffer).
  static constexpr std::size_t kMaxValueLength = 2047;
  // Larger files are not settings files: reads see no keys and writes leave them alone.
  static constexpr std::size_t kMaxFileSize = 64u * 1024 * 1024;

  // The value of the key, or nothing when the file, the section or the key is missing or the
  // file cannot be read.
  static std::optional<std::string> Read(const std::string& path, std::string_view section,
                                         std::string_view key);
  // Sets the key, adding the section and the key when missing. False when the file cannot
  // be written (the file is then left as it was).
  static bool Write(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
  // Several keys in one rewrite of the file, with the effect of writing them one after the
  // other. Nothing is written when no byte would change. False when the file cannot be
  // written (it is then left as it was).
  static bool Apply(const std::string& path, const std::vector<CIniEdit>& edits);

  // What the path holds now; for an unreadable one, error receives the system's reason.
  static EIniState State(const std::string& path, std::string* error = nullptr);

  // How many times a file's bytes were read from disk since the program started (tests).
  static std::uint64_t DiskReads();
};

// The integer reading of a profile value: its leading decimal digits as an unsigned number
// (wrapping like the 32-bit original), 0 when it starts with no digit.
unsigned ParseProfileInt(std::string_view value);
