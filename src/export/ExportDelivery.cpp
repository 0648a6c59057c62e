#include "export/ExportDelivery.h"

#include <unistd.h>

#include <cstdio>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "export/ExportKind.h"
#include "export/ZipFile.h"

bool MakeWorkingFolder(const std::string& exportFolder, const std::string& genericName, bool zip,
                       std::string& workingFolder) {
  workingFolder = zip ? exportFolder + "/" + FileNameSafe(genericName) : exportFolder;
  return MakeDirectoryTree(workingFolder);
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

void PackExport(const std::string& workingFolder, CExportOutcome& outcome) {
  if (outcome.created.empty()) return;
  const std::string archive = workingFolder + ".zip";
  // Built aside, then renamed: an upload of the previous archive never reads a partial one.
  const std::string temporary = archive + ".tmp";
  if (zpZipFile(workingFolder, temporary) != 0 ||
      std::rename(temporary.c_str(), archive.c_str()) != 0) {
    ::unlink(temporary.c_str());
    LogFormat("Export", 0,
              Tr("## Cannot make the archive %s", "## Impossible de créer l'archive %s"),
              archive.c_str());
    return;
  }
  DeleteFolderContents(workingFolder, true);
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
