/*
 * Writes the lines export: one file per detector and passage rank, from a snapshot of the results.
 * ExportLines takes the delivery lock and then makes the working folder, writes the files, packs
 * them when zip is set and queues the uploads to the servers listed in the settings. Memory
 * messages and the summary are shown only after the lock is released, and only when prompts are
 * given.
 */
#include "export/ExportLines.h"

#include <memory>

#include "base/OperatorPrompts.h"
#include "base/Settings.h"
#include "export/ExportKind.h"
#include "export/Handicap.h"
#include "export/RunnerStats.h"
#include "ftp/FtpQueue.h"
#include "ftp/FtpServer.h"
#include "platform/PathText.h"

std::vector<std::string> SplitFtpLabels(const std::string& joined) {
  std::vector<std::string> labels;
  std::size_t begin = 0;
  // The test uses <= so that the part after the last backslash is read; find's npos is clamped to
  // the size, and begin then passes the end.
  while (begin <= joined.size()) {
    const std::size_t end = std::min(joined.find('\\', begin), joined.size());
    // Empty parts are skipped: "a\\\\b\\" gives "a" and "b".
    if (end > begin) labels.push_back(joined.substr(begin, end - begin));
    begin = end + 1;
  }
  return labels;
}

std::string QueueUploadsToListedServers(const std::vector<std::string>& files) {
  const std::string joined = ReadTextSetting(kExportLinesSection, "FtpServersList", "");
  // The failure text goes into the export's summary.
  if (joined.empty()) return "No FTP server selected...";
  CFtpServerList servers;
  std::string error;
  LoadFtpServers(servers, GetFtpServersPath(), error);
  if (servers.empty()) return "No FTP server defined...";
  const std::vector<std::string> labels = SplitFtpLabels(joined);
  // Uploads are queued file by file, each file to every listed server in list order.
  for (const std::string& file : files) {
    for (const std::string& label : labels) {
      const CFtpServer* server = FindFtpServer(servers, label);
      // A label with no server is skipped, and the result is still "" even when no label matched.
      if (server == nullptr) continue;  // a server removed since it was chosen
      auto job = std::make_unique<CFtpJob>(kFtpUpload);
      job->SetServer(*server);
      job->SetLocalFile(file);
      job->SetRemoteName(FileNamePart(file));
      QueueFtpJob(std::move(job));
    }
  }
  return {};
}

namespace {

// One file per detector and passage in the working folder. The operator's messages about
// memory go to notices, to be shown once the delivery lock is released.
void WriteDetectorFiles(const CExportLinesRequest& request, const CWorkingFolder& folder,
                        CExportOutcome& outcome, std::vector<const char*>& notices) {
  const int kind = ValidExportKind(request.exportKind);
  const std::string generic = FileNameSafe(request.genericName);
  // With no snapshot given the export works on an empty list and writes no file.
  const CWorkRefs all = request.snapshot != nullptr ? RefsOf(*request.snapshot) : CWorkRefs{};
  bool memoryFailed = false;
  std::vector<CWorkRefs> groups;
  const std::vector<CStatLineEntry> detectors = BuildDetectorRows(all, &memoryFailed, &groups);
  if (memoryFailed) notices.push_back(kRowsMemoryError);

  for (std::size_t d = 0; d < detectors.size(); ++d) {
    const CStatLineEntry& detector = detectors[d];
    // groups is built alongside the detector rows, one group per detector at the same index.
    const CWorkRefs& mine = groups[d];
    CWorkRefs kept;
    int lineCount = 0;
    int runnerCount = 0;
    SplitIntoLines(mine, kept, request.minDelta, lineCount, runnerCount, &memoryFailed);
    // A detector whose passages cannot be split writes no file, but the other detectors still go
    // on.
    if (memoryFailed) {
      notices.push_back(kSortMemoryError);
      continue;
    }
    // Each detector has its own handicap, taken from its id.
    const CChrono handicap = ReadDetectorHandicap(detector.detectorId);
    const std::string detectorName = FileNameSafe(detector.detectorId);
    for (int n = 1; n <= lineCount; ++n) {
      CWorkRefs line;
      KeepNthPass(kept, line, n, &memoryFailed);
      if (memoryFailed) {
        notices.push_back(kSortMemoryError);
        // Stops this detector's remaining passages only; the next detector still goes on.
        break;
      }
      // For example "run", detector "A:1", rank 2 and passing times give "<folder>/run-A_1-2.zid".
      const std::string path = folder.path + "/" + generic + "-" + detectorName + "-" +
                               std::to_string(n) + ExportKindExtension(kind);
      WriteExportFile(path, ExportFileContent(kind, line, handicap), outcome);
    }
  }
}

}  // namespace

CExportOutcome ExportLines(const CExportLinesRequest& request, IOperatorPrompts* prompts) {
  CExportOutcome outcome;
  std::vector<const char*> notices;
  {
    const std::unique_lock delivery = LockExportDelivery();
    CWorkingFolder folder;
    MakeWorkingFolder(request.exportFolder, request.genericName, request.zip, folder);
    WriteDetectorFiles(request, folder, outcome, notices);
    if (request.zip) PackExport(folder, outcome);
    if (request.ftp) SendExport(outcome, QueueUploadsToListedServers);
  }
  // Without prompts, as for the background export, the notices and the summary are dropped and
  // only the outcome is returned.
  if (prompts == nullptr) return outcome;
  for (const char* notice : notices) prompts->ShowMessage(notice, EPromptIcon::kStop);
  // quiet hides the summary only; memory notices are still shown.
  if (!request.quiet) {
    const std::string summary = ExportSummary(outcome);
    if (!summary.empty()) prompts->ShowMessage(summary, EPromptIcon::kInformation);
  }
  return outcome;
}
