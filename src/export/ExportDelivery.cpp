#include "export/ExportDelivery.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/Folders.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "export/ExportKind.h"
#include "export/ZipFile.h"

namespace {

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Entries of the folder other than the given files (full paths).
int CountOtherEntries(const std::string& folder, const std::vector<std::string>& ours) {
  int count = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (std::find(ours.begin(), ours.end(), folder + "/" + name) == ours.end()) ++count;
  }
  ::closedir(dir);
  return count;
}

// Says that the folder holds files of someone else, which the zip step neither took nor
// deleted.
void LogOtherFiles(const std::string& folder, const std::vector<std::string>& ours) {
  const int others = CountOtherEntries(folder, ours);
  if (others == 0) return;
  LogFormat("Export", 0,
            Tr("## Export folder %s holds %d other file%s: left in place, not archived",
               "## Dossier d'export %s : %d fichier%s d'une autre origine laissé(s) en place, "
               "non archivé(s)"),
            folder.c_str(), others, PluralEnding(others));
}

}  // namespace

std::unique_lock<std::mutex> LockExportDelivery() {
  static std::mutex delivery;
  return std::unique_lock(delivery);
}

bool MakeWorkingFolder(const std::string& exportFolder, const std::string& genericName, bool zip,
                       CWorkingFolder& folder) {
  folder.path = zip ? exportFolder + "/" + FileNameSafe(genericName) : exportFolder;
  folder.madeByExport = zip && !FolderExists(folder.path);
  const bool ready = MakeDirectoryTree(folder.path);
  if (!ready) folder.madeByExport = false;
  return ready;
}

void WriteExportFile(const std::string& path, const std::string& content, CExportOutcome& outcome) {
  if (WriteFileAtomically(path, content)) {
    outcome.created.push_back(path);
    return;
  }
  outcome.failed.push_back(path);
  LogFormat(
      "Export", 0,
      Tr("## Cannot write the export file %s", "## Impossible d'écrire le fichier d'export %s"),
      path.c_str());
}

void PackExport(const CWorkingFolder& folder, CExportOutcome& outcome) {
  if (outcome.created.empty()) {
    // Nothing written: a folder made for nothing goes again (rmdir keeps a non-empty one).
    if (folder.madeByExport) ::rmdir(folder.path.c_str());
    return;
  }
  const std::string archive = folder.path + ".zip";
  // Built aside, then renamed: an upload of the previous archive never reads a partial one.
  const std::string temporary = archive + ".tmp";
  if (zpZipFiles(outcome.created, temporary) != 0 ||
      std::rename(temporary.c_str(), archive.c_str()) != 0) {
    ::unlink(temporary.c_str());
    LogFormat("Export", 0,
              Tr("## Cannot make the archive %s", "## Impossible de créer l'archive %s"),
              archive.c_str());
    LogOtherFiles(folder.path, outcome.created);
    return;
  }
  // Only what this export wrote is deleted; the folder goes only when the export made it and
  // nothing else is left in it (rmdir refuses a folder that is not empty).
  for (const std::string& path : outcome.created) ::unlink(path.c_str());
  const bool removed = folder.madeByExport && ::rmdir(folder.path.c_str()) == 0;
  if (!removed) LogOtherFiles(folder.path, outcome.created);
  outcome.created.assign(1, archive);
}

void SendExport(CExportOutcome& outcome,
                const std::function<std::string(const std::vector<std::string>&)>& queueJobs) {
  if (outcome.created.empty()) return;
  outcome.ftpAsked = true;
  outcome.ftpFailure = queueJobs(outcome.created);
}

std::string ExportSummary(const CExportOutcome& outcome) {
  if (outcome.created.empty() && outcome.failed.empty()) return {};
  std::string text = "Export de données terminé.\n\nLes fichiers suivants ont été créés :";
  for (const std::string& path : outcome.created) text += "\n  " + path + "  ";
  if (!outcome.failed.empty()) {
    text += "\n\nLes fichiers suivants n'ont pas pu être écrits :";
    for (const std::string& path : outcome.failed) text += "\n  " + path + "  ";
  }
  if (outcome.ftpAsked) {
    text += outcome.ftpFailure.empty()
                ? "\n\nTransfert FTP lancé."
                : "\n\nErreur de lancement transfert FTP : " + outcome.ftpFailure;
  }
  return text;
}
