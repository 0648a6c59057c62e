#pragma once

#include <string>

// Writes every byte, going on after interrupted or short writes. False on an error.
bool WriteAll(int fd, const std::string& bytes);

// Replaces a file as a whole: the bytes go to a temporary file of the same folder, synced, then
// renamed over the path, so a reader or a crash never sees half a file. The temporary file is
// created readable by its owner only (files with passwords keep that); ownerOnly false widens it
// to what the process's umask allows, as a plain create would. False (and nothing left behind)
// when it cannot be done.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly);
