#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class IOperatorPrompts;

// What an export produced: the files written (or the archive that replaced them) and the
// files that could not be written.
struct CExportOutcome {
  std::vector<std::string> created;
  std::vector<std::string> failed;
  // Empty when FTP was not asked for; else the outcome text, "" on success.
  bool ftpAsked = false;
  std::string ftpFailure;
};

// Held by an export from its working folder to its queued uploads, so that two exports into
// one folder (the lines dialog and the background export share their settings) never archive
// or delete each other's files. Never held while the operator is asked anything.
std::unique_lock<std::mutex> LockExportDelivery();

// Where an export writes its files.
struct CWorkingFolder {
  std::string path;
  // The export made the folder itself (it did not exist before): it goes once it is empty.
  // A folder that was there before is the operator's and stays.
  bool madeByExport = false;
};

// The working folder of an export: the export folder, or with zip its sub-folder named after
// the generic name. Created with its parents; false when it cannot be.
bool MakeWorkingFolder(const std::string& exportFolder, const std::string& genericName, bool zip,
                       CWorkingFolder& folder);

// Writes one export file and records it in the outcome; a failure is logged.
void WriteExportFile(const std::string& path, const std::string& content, CExportOutcome& outcome);

// With zip: archives the files this export wrote (outcome.created, nothing else of the folder)
// into "<working folder>.zip"; on success deletes those files, removes the folder when the
// export made it and it is empty, and makes the archive the only created file. Any other file
// of the folder is left in place, not archived, and the log says so. A failed archive keeps
// the individual files.
void PackExport(const CWorkingFolder& folder, CExportOutcome& outcome);

// Queues the uploads of the created files; queueJobs returns the failure text, "" on success.
void SendExport(CExportOutcome& outcome,
                const std::function<std::string(const std::vector<std::string>&)>& queueJobs);

// The summary message of an export, "" when nothing was to be exported.
std::string ExportSummary(const CExportOutcome& outcome);
