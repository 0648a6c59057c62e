#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Writes every byte, going on after interrupted or short writes. False on an error.
bool WriteAll(int fd, const std::string& bytes);

// Replaces a file as a whole: the bytes go to a temporary file of the same folder, synced, then
// renamed over the path, so a reader or a crash never sees half a file. The temporary file is
// created readable by its owner only (files with passwords keep that); ownerOnly false widens it
// to what the process's umask allows, as a plain create would. False (and nothing left behind)
// when it cannot be done.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly);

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
