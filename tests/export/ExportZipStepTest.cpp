// The zip step of both exports: it archives and deletes only the files the export wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "ExportFixture.h"
#include "export/ExportDetectionsDialog.h"
#include "export/ExportLines.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace fs = std::filesystem;

// Every entry under a folder, relative, sorted; sub-folders end with "/".
std::vector<std::string> TreeOf(const std::string& folder) {
  // Paths are made relative to the folder, so expectations do not depend on the temporary
  // location.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One of the two exports, run with zip into exportFolder/genericName.
struct CExportCase {
  const char* name;
  // The file names the export writes, in the archive's order.
  std::vector<std::string> files;
  // Runs the export with the given folder and generic name, sending its prompts to the scripted
  // recorder the test checks.
  std::function<void(const std::string& exportFolder, const std::string& genericName,
                     CScriptedPrompts& prompts)>
      run;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const CExportCase& c, std::ostream* out) {
  *out << c.name;
}

void RunLinesExport(const std::string& exportFolder, const std::string& genericName,
                    CScriptedPrompts& prompts) {
  CWorkList snapshot;
  TakeResultSnapshot(snapshot, "");
  CExportLinesRequest request;
  request.snapshot = &snapshot;
  request.minDelta.ParseTime("00:00:30");
  request.exportFolder = exportFolder;
  request.genericName = genericName;
  request.zip = true;
  ExportLines(request, &prompts);
}

// Drives the dialog model in the order its use needs: open, fill in the fields, filter, select
// every row, export. A failed ASSERT returns early, so later steps are skipped.
void RunDetectionsExport(const std::string& exportFolder, const std::string& genericName,
                         CScriptedPrompts& prompts) {
  CExportDetectionsDialogModel dialog(prompts);
  dialog.Open();
  dialog.delta = "00:00:30";
  dialog.exportPath = exportFolder;
  dialog.genericName = genericName;
  dialog.zip = true;
  ASSERT_TRUE(dialog.Filter());
  std::vector<std::size_t> all(dialog.Rows().size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  dialog.SetSelection(all);
  ASSERT_TRUE(dialog.Export());
}

// The lines export names files by detector and passage, the detections export by passage only.
// Both write two files for the race in SetUp.
const CExportCase kExports[] = {
    {"Lines", {"Documents-Finish-1.zid", "Documents-Finish-2.zid"}, RunLinesExport},
    {"Detections", {"Documents-1.zid", "Documents-2.zid"}, RunDetectionsExport},
};

class ExportZipStepTest : public ExportFixture, public testing::WithParamInterface<CExportCase> {
 protected:
  // Bib 7 at 10:00 and 10:30 gives two passages under the 30 s delta, so two files are written.
  void SetUp() override {
    Record("Finish", "7", "10:00:00.00");
    Record("Finish", "12", "10:00:05.00");
    Record("Finish", "7", "10:30:00.00");
  }

  // The operator's home: "Documents" is the generic name, so the working folder is theirs.
  std::string Home() const { return m_data.File("home"); }
  // The generic name's working folder under the export folder. The archive is made beside it with
  // the same name.
  std::string Documents() const { return Home() + "/Documents"; }
  std::string Archive() const { return Home() + "/Documents.zip"; }

  std::string ArchiveNames() const {
    std::string names;
    for (const std::string& file : GetParam().files) names += file + "\n";
    return names;
  }

  // Entry names only, one a line, read back with Python's zipfile.
  static std::string EntryNames(const std::string& archive) {
    // Keeps each listing line up to its first tab, so the names can be compared without sizes or
    // compression types.
    std::string names;
    const std::string listing = ZipEntries(archive);
    std::size_t begin = 0;
    while (begin < listing.size()) {
      const std::size_t end = listing.find('\n', begin);
      names += listing.substr(begin, listing.find('\t', begin) - begin) + "\n";
      if (end == std::string::npos) break;
      begin = end + 1;
    }
    return names;
  }

  CScriptedPrompts m_prompts;
};

TEST_P(ExportZipStepTest, OperatorFilesInTheWorkingFolderSurviveAndStayOutOfTheArchive) {
  fs::create_directories(Documents() + "/photos");
  WriteWholeFile(Documents() + "/letter.odt", "dear organiser");
  WriteWholeFile(Documents() + "/photos/cat.jpg", "meow");

  GetParam().run(Home(), "Documents", m_prompts);

  EXPECT_EQ(ReadWholeFile(Documents() + "/letter.odt"), "dear organiser");
  EXPECT_EQ(ReadWholeFile(Documents() + "/photos/cat.jpg"), "meow");
  // The operator's letter and photo stay in place, and the archive holds only the export's two
  // files. The log counts those two files, and the folder stays because it still holds them.
  EXPECT_THAT(TreeOf(Home()), ElementsAre("Documents.zip", "Documents/", "Documents/letter.odt",
                                          "Documents/photos/", "Documents/photos/cat.jpg"));
  EXPECT_EQ(EntryNames(Archive()), ArchiveNames());
  EXPECT_THAT(LogFileMessages(), Contains("## Export folder " + Documents() +
                                          " holds 2 other files: left in place, not archived"));
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_THAT(m_prompts.messages[0], HasSubstr("créés :\n  " + Archive() + "  "));
}

TEST_P(ExportZipStepTest, AFolderTheExportMadeGoesAndTheArchiveHoldsExactlyItsFiles) {
  GetParam().run(Home(), "Documents", m_prompts);

  // The working folder did not exist before, so after archiving only the archive is left in the
  // home folder.
  EXPECT_THAT(TreeOf(Home()), ElementsAre("Documents.zip"));
  EXPECT_EQ(EntryNames(Archive()), ArchiveNames());
  // The second passage file holds only bib 7's 10:30 detection, numbered 1.
  EXPECT_EQ(ZipEntryContent(Archive(), GetParam().files[1]), "1\tFinish\t7\t1\t10:30:00.00\t1\r\n");
  EXPECT_THAT(LogFileMessages(), Not(Contains(HasSubstr("other file"))));
}

// An emptied folder that was there before the export is the operator's: it stays.
TEST_P(ExportZipStepTest, AnEmptyFolderThatWasThereBeforeStays) {
  fs::create_directories(Documents());
  GetParam().run(Home(), "Documents", m_prompts);
  // The folder existed beforehand, so it stays even though the export emptied it.
  EXPECT_THAT(TreeOf(Home()), ElementsAre("Documents.zip", "Documents/"));
  EXPECT_EQ(EntryNames(Archive()), ArchiveNames());
}

TEST_P(ExportZipStepTest, AFailedArchiveKeepsEveryFileAndSendsThemOneByOne) {
  // A folder with the archive's name makes archiving fail. The written files must then stay in the
  // working folder next to the operator's letter.
  fs::create_directories(Archive());  // the archive's name is taken by a folder
  fs::create_directories(Documents());
  WriteWholeFile(Documents() + "/letter.odt", "dear organiser");

  GetParam().run(Home(), "Documents", m_prompts);

  std::vector<std::string> expected = {"Documents.zip/", "Documents/", "Documents/letter.odt"};
  for (const std::string& file : GetParam().files) expected.push_back("Documents/" + file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TreeOf(Home()), expected);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  // Without an archive, the summary lists the individual files instead.
  EXPECT_THAT(m_prompts.messages[0],
              HasSubstr("créés :\n  " + Documents() + "/" + GetParam().files[0] + "  "));
  const auto log = LogFileMessages();
  EXPECT_THAT(log, Contains("## Cannot make the archive " + Archive()));
  EXPECT_THAT(log, Contains("## Export folder " + Documents() +
                            " holds 1 other file: left in place, not archived"));
}

// Test names take the case's name, Lines or Detections.
INSTANTIATE_TEST_SUITE_P(BothExports, ExportZipStepTest, testing::ValuesIn(kExports),
                         [](const auto& p) { return std::string(p.param.name); });

// The lines dialog and the background export share their folder and may run at once.
TEST_F(ExportFixture, ExportsIntoOneFolderAtOnceNeverTakeEachOthersFiles) {
  // Each of four detectors gets the 25 bibs of one parity, each four times at the same moment,
  // which fold into one row per bib. 25 rows of 26 characters plus the digits of the row numbers
  // (41) and the bibs (45) give the 736 bytes checked below.
  for (int i = 0; i < 400; ++i) {
    Record("Split" + std::to_string(i % 4), std::to_string(i % 50), "10:00:00.00");
  }
  const std::string home = m_data.File("home");
  std::vector<std::vector<std::string>> archives(2);
  std::vector<std::vector<std::string>> failures(2);
  std::vector<std::thread> exporters;
  for (std::size_t t = 0; t < 2; ++t) {
    // The thread index is captured by value, and each thread writes only its own slot of archives
    // and failures.
    exporters.emplace_back([&, t] {
      CWorkList snapshot;
      TakeResultSnapshot(snapshot, "");
      CExportLinesRequest request;
      request.snapshot = &snapshot;
      request.minDelta.ParseTime("00:00:30");
      request.exportFolder = home;
      request.genericName = "race";
      request.zip = true;
      request.quiet = true;
      for (int round = 0; round < 15; ++round) {
        // No prompts are passed, and quiet mode keeps the export from needing any.
        const CExportOutcome outcome = ExportLines(request, nullptr);
        archives[t].insert(archives[t].end(), outcome.created.begin(), outcome.created.end());
        failures[t].insert(failures[t].end(), outcome.failed.begin(), outcome.failed.end());
      }
    });
  }
  for (std::thread& exporter : exporters) exporter.join();

  for (std::size_t t = 0; t < 2; ++t) {
    // Every one of the 15 rounds per thread must produce the archive, with no file taken away by
    // the other thread.
    EXPECT_EQ(archives[t], std::vector<std::string>(15, home + "/race.zip")) << t;
    EXPECT_THAT(failures[t], IsEmpty()) << t;
  }
  EXPECT_THAT(TreeOf(home), ElementsAre("race.zip"));
  EXPECT_EQ(ZipEntries(home + "/race.zip"),
            "race-Split0-1.zid\t736\t8\nrace-Split1-1.zid\t736\t8\n"
            "race-Split2-1.zid\t736\t8\nrace-Split3-1.zid\t736\t8\n");
}

TEST_F(ExportFixture, ZipExportOfNothingLeavesNoFolderBehindButKeepsAnExistingOne) {
  // Nothing is valid, so the zip export writes nothing and must leave no folder or archive under
  // home.
  Record("Finish", "7", "10:00:00.00")->valid = 0;
  CScriptedPrompts prompts;
  const std::string home = m_data.File("home");
  RunLinesExport(home, "race", prompts);
  EXPECT_THAT(TreeOf(home), IsEmpty());

  fs::create_directories(home + "/kept");
  RunLinesExport(home, "kept", prompts);
  EXPECT_THAT(TreeOf(home), ElementsAre("kept/"));
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
