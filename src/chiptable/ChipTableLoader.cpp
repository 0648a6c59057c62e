#include "chiptable/ChipTableLoader.h"

#include "platform/FilePtr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Folders.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLine.h"

namespace {

// Lines are read in pieces of at most 510 bytes; a longer line gives several pieces, each
// read as a line of its own, so that a table file gives the same rows it always gave.
constexpr int kLinePieceBuffer = 511;

// Opens a regular file for reading. Anything else is refused: reading a folder fails and
// opening a pipe could block the caller.
CFilePtr OpenRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return CFilePtr(file);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ReadFailure(const std::string& path) {
  return FormatText(Tr("Error reading file: %s", "Erreur lecture fichier: %s"), path.c_str());
}

// Reads the rows of a chip table file, streaming it piece by piece so that memory depends on
// the rows kept, not on the file size. False with the reason when the file is refused.
bool ReadChipTableRows(const std::string& path, std::vector<CZidItem>& rows, std::string& reason) {
  const CFilePtr file = OpenRegularFile(path);
  if (!file) {
    reason = FormatText(Tr("Error opening file: %s", "Erreur ouverture fichier: %s"), path.c_str());
    return false;
  }

  unsigned char head[3] = {};
  const std::size_t headSize = std::fread(head, 1, sizeof head, file.get());
  if (std::ferror(file.get())) {
    reason = ReadFailure(path);
    return false;
  }
  if (headSize < sizeof head) {
    reason = FormatText(
        Tr("Error empty file, or nearly empty: %s", "Erreur fichier vide ou presque: %s"),
        path.c_str());
    return false;
  }
  if ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)) {
    reason = FormatText(
        Tr("Error file encoding (UTF16): %s", "Erreur encodage (UTF16) fichier: %s"), path.c_str());
    return false;
  }
  const bool utf8Mark = head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  if (!utf8Mark && std::fseek(file.get(), 0, SEEK_SET) != 0) {
    reason = ReadFailure(path);
    return false;
  }

  char piece[kLinePieceBuffer];
  while (std::fgets(piece, sizeof piece, file.get()) != nullptr) {
    // A piece is a C string: whatever follows a NUL byte in it is not read.
    std::string_view chip;
    int32_t bib = 0;
    if (!ParseChipTableLine(std::string_view(piece, std::strlen(piece)), chip, bib)) continue;
    if (rows.size() >= static_cast<std::size_t>(kMaxChipTableEntries)) {
      reason = FormatText(Tr("Error too many entries (more than %d): %s",
                             "Erreur trop d'entrées (plus de %d) : %s"),
                          kMaxChipTableEntries, path.c_str());
      return false;
    }
    CZidItem row;
    if (MakeZidItem(chip, bib, row)) rows.push_back(row);
  }
  if (std::ferror(file.get())) {
    reason = ReadFailure(path);
    return false;
  }
  return true;
}

}  // namespace

bool LoadChipTable(const std::string& path, std::string& reason) {
  // Held for the whole load, so two loads never interleave.
  CZidTableLocker locker;
  std::vector<CZidItem> rows;
  const bool loaded = ReadChipTableRows(path, rows, reason);
  if (!loaded) rows.clear();  // a reload that fails leaves the table empty
  PublishChipTable(std::move(rows));
  if (loaded) reason.clear();
  return loaded;
}

bool FindAndLoadChipTable(const std::string& secondFileName, std::string& message) {
  const std::string shared = SharedDataFolder();
  const std::string program = ProgramFolder();
  const std::string candidates[] = {
      shared + "/" + kChipTableFileName,
      shared + "/" + secondFileName,
      program + "/" + kChipTableFileName,
      program + "/" + secondFileName,
  };
  for (const std::string& path : candidates) {
    if (!IsRegularFile(path)) continue;
    // Kept until the count is read, so that the report gives this load's count.
    CZidTableLocker locker;
    std::string reason;
    if (LoadChipTable(path, reason)) {
      message = FormatText(Tr("+++ Chip translation table loaded (%d entries). File %s",
                              "+++ Table de correspondance chargée (%d entrées). Fichier %s"),
                           GetChipTableCount(), path.c_str());
      return true;
    }
    // The English report names no file; the French one does.
    message = IsFrenchLanguage() ? FormatText("### Erreur chargement du fichier %s", path.c_str())
                                 : std::string("### Error loading file");
    return false;
  }
  message = FormatText(Tr("### No chip translation table found (file ChipTable.dtb or %s)",
                          "### Pas de table de correspondance trouvée (fichier "
                          "ChipTable.dtb ou %s)"),
                       secondFileName.c_str());
  return false;
}
