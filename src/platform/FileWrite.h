#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

struct CFileStamp;

// Writes every byte, going on after interrupted or short writes. False on an error.
bool WriteAll(int fd, const std::string& bytes);

// Replaces a file as a whole: the bytes go to a temporary file of the same folder, synced, then
// renamed over the path, so a reader or a crash never sees half a file. The temporary file gets
// its mode when it is opened: readable by its owner only when ownerOnly is set (files with
// passwords), else what the process's umask allows, as a plain create would. The umask itself
// is never changed, so files other threads create meanwhile keep their modes. False (and
// nothing left behind) when it cannot be done. When written is given and the path still names
// the new file after the rename, it receives that file's stamp; else it is left untouched.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly,
                           CFileStamp* written = nullptr);

// Renames a file or folder to a name that must not exist yet (never replaces another file).
// False with errno set when it cannot be done.
bool RenameNoReplace(const std::string& from, const std::string& to);

// What an append of whole lines left in the file.
struct CLineAppendResult {
  std::size_t kept = 0;  // bytes of the leading whole lines that are now in the file
  int error = 0;         // errno of the write that stopped short; 0 when every byte went in
  off_t tornEnd = -1;    // >= 0: part of a line could not be cut away; cut the file back to
                         // this size (CutFileTo) before writing to it again
};

// Appends lines, each ended by '\n', to a file opened with O_APPEND and written by nobody
// else, as whole lines only: when the write stops short (full disk, file size limit), the part
// of a line that got in is cut away again, so the file still ends at a line end.
CLineAppendResult AppendWholeLines(int fd, std::string_view lines);

// Cuts the file back to size bytes. False (errno set) when it cannot.
bool CutFileTo(int fd, off_t size);
