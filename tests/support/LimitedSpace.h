#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <string>

#include "support/TempDir.h"

// Two real ways to run out of room for files.
enum class ESpaceKind {
  kTmpfs,          // a small tmpfs mounted for the test: a full disk (ENOSPC); needs the right
                   // to mount
  kFileSizeLimit,  // RLIMIT_FSIZE on this process with SIGXFSZ ignored: a file that may not grow
                   // (EFBIG); works everywhere, but limits every file the process writes
};

// A folder whose files can hold at most a given number of bytes, made larger at will:
// on a tmpfs all its files together, under the file size limit each file (keep the other files
// the test writes, such as the log, well below it). Capacities are multiples of 4096.
class CLimitedSpace {
 public:
  CLimitedSpace(ESpaceKind kind, std::size_t capacity);
  ~CLimitedSpace();
  CLimitedSpace(const CLimitedSpace&) = delete;
  CLimitedSpace& operator=(const CLimitedSpace&) = delete;

  // False when this kind cannot be had here; Problem says why.
  bool Ready() const { return m_ready; }
  const std::string& Problem() const { return m_problem; }
  const char* Name() const;

  const std::string& Path() const { return m_dir.Path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  std::size_t Capacity() const { return m_capacity; }

  // Room comes back (or goes, down to what the files already hold).
  bool SetCapacity(std::size_t bytes);
  // tmpfs only: the folder can no longer be written to (no file may be open for writing).
  bool SetReadOnly(bool readOnly);

 private:
  ESpaceKind m_kind;
  CTempDir m_dir;
  std::size_t m_capacity = 0;
  bool m_ready = false;
  bool m_mounted = false;
  std::string m_problem;
  rlimit m_oldLimit{};
  struct sigaction m_oldAction {};
};
