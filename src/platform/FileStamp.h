#pragma once

#include <sys/stat.h>

#include <cstdint>

// What tells one state of a file on disk from another without reading it: device, inode, size,
// and the change and modification times to the nanosecond. A rename over the path, a rewrite
// in place and a touch each give another stamp.
struct CFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool operator==(const CFileStamp&) const = default;
};

inline std::int64_t NanosecondsOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline CFileStamp StampOf(const struct stat& st) {
  return CFileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::int64_t>(st.st_size), NanosecondsOf(st.st_mtim),
                    NanosecondsOf(st.st_ctim)};
}
