/*
 * Writes a zip archive with minizip: a source becomes one file or a folder's regular files, each
 * stored deflated under its bare file name and read in 8192-byte blocks through one shared buffer.
 * The first failing file stops the loop, but the archive is still closed. Returns 0, a minizip
 * code, -1 or -104, and prints each failure to stdout.
 */
#include "export/ZipFile.h"

#include <minizip/zip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/PathText.h"

namespace {

constexpr std::size_t kBlockSize = 8192;

// The files to store: the source itself, or the plain files of a folder sorted by name so that
// an archive of the same files is always the same.
std::vector<std::string> SourceFiles(const std::string& source) {
  std::error_code error;
  // A path that is not a folder, or cannot be checked, is taken as a single file; a missing one
  // fails later in StoreFile.
  if (!std::filesystem::is_directory(source, error)) return {source};
  std::vector<std::string> files;
  // Not recursive; a listing error ends the walk, keeping the files found so far.
  for (std::filesystem::directory_iterator it(source, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The file's last write in local time, in the zip format's DOS form; 0 when it is not found.
uLong DosTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  std::tm local{};
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return 0;
  // DOS dates span 1980 to 2107, so years are clamped and seconds halved: 14:07:31 gives time
  // 14<<11 | 7<<5 | 15, with the date in the upper 16 bits.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107) - 1980;
  const uLong date = (static_cast<uLong>(year) << 9) | (static_cast<uLong>(local.tm_mon + 1) << 5) |
                     static_cast<uLong>(local.tm_mday);
  const uLong time = (static_cast<uLong>(local.tm_hour) << 11) |
                     (static_cast<uLong>(local.tm_min) << 5) | static_cast<uLong>(local.tm_sec / 2);
  return (date << 16) | time;
}

// Stores one file as an entry; the result of its first failing step, or 0.
int StoreFile(zipFile zip, const std::string& path, const std::string& archive, char* buffer) {
  zip_fileinfo info{};
  info.dosDate = DosTime(path);
  const std::string name = FileNamePart(path);
  int result = zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  if (result != ZIP_OK) {
    std::printf("zpZipFile: Error in opening %s in zipfile\n", path.c_str());
    return result;
  }
  std::FILE* input = std::fopen(path.c_str(), "rb");
  if (input == nullptr) {
    std::printf("zpZipFile: Error in opening %s for reading\n", path.c_str());
    // The entry already opened in the archive is closed even when the source cannot be read.
    zipCloseFileInZip(zip);
    return -1;
  }
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, kBlockSize, input);
    // A short read without an error is the end of the file: its bytes are written, then the loop
    // ends.
    if (count < kBlockSize && std::ferror(input) != 0) {
      std::printf("zpZipFile: Error in reading %s\n", path.c_str());
      result = -1;
      break;
    }
    if (count > 0 && zipWriteInFileInZip(zip, buffer, static_cast<unsigned>(count)) < 0) {
      std::printf("zpZipFile: Error in writing %s in the zipfile\n", archive.c_str());
      result = ZIP_ERRNO;
      break;
    }
    if (count < kBlockSize) break;
  }
  std::fclose(input);
  // The entry is always closed, but a close error is returned only when nothing failed before, so
  // the first failure's code wins.
  const int closed = zipCloseFileInZip(zip);
  if (result == ZIP_OK && closed != ZIP_OK) {
    std::printf("zpZipFile: Error in closing %s in the zipfile\n", archive.c_str());
    result = closed;
  }
  return result;
}

}  // namespace

int zpZipFile(const std::string& source, const std::string& archive) {
  return zpZipFiles(SourceFiles(source), archive);
}

int zpZipFiles(const std::vector<std::string>& files, const std::string& archive) {
  // Allocation failure returns -104 before the archive is created.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlockSize]);
  if (!buffer) {
    std::printf("zpZipFile: Error allocating memory\n");
    return -104;
  }
  zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) {
    std::printf("zpZipFile: Error opening %s\n", archive.c_str());
    return -1;
  }
  int result = ZIP_OK;
  for (const std::string& path : files) {
    result = StoreFile(zip, path, archive, buffer.get());
    if (result != ZIP_OK) break;
  }
  // Closed even after a failure so the entries written so far are finalized; an earlier failure's
  // code is kept.
  const int closed = zipClose(zip, nullptr);
  if (closed != ZIP_OK) {
    std::printf("zpZipFile: Error in closing %s\n", archive.c_str());
    if (result == ZIP_OK) result = closed;
  }
  std::fflush(stdout);
  return result;
}
