/*
 * Checks how the folder functions choose the data folder and the paths built on it: a data-folder
 * variable, else XDG_DATA_HOME, else HOME/.local/share, or the program folder when a marker file
 * sits beside the program. Folder answers are remembered between calls, so every environment
 * change goes through CEnvScope, which calls ForgetCachedFolders on entry and exit. Without that
 * call, a later lookup could return a path computed for an earlier environment. The file also
 * covers the documents folder read from user-dirs.dirs, creating directory trees, and emptying a
 * folder without following links.
 */
#include "base/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test, restoring it after.
class CEnvScope {
 public:
  // Saves any current value first; m_old stays empty when the variable was unset, so the
  // destructor unsets it instead of setting an empty string.
  CEnvScope(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
    // Called after the change so that the next folder call works from the new environment instead
    // of returning an earlier answer.
    ForgetCachedFolders();
  }
  ~CEnvScope() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
    // Cleared again so that later tests do not get paths built from this test's environment.
    ForgetCachedFolders();
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(Folders, DataDirHoldsSettingsLogsAndFtpList) {
  CDataDirScope data;
  EXPECT_EQ(WindowsVersionCode(), 8);
  EXPECT_TRUE(UsesSharedDataFolder());
  EXPECT_EQ(SharedDataFolder(), data.Path());
  EXPECT_EQ(SettingsFilePath(), data.Path() + "/Lumetra.ini");
  EXPECT_EQ(FtpServersFilePath(), data.Path() + "/FtpServers.dat");
  EXPECT_EQ(LogFilePath(), data.Path() + "/logfiles/Lumetra.log");
  // The logfiles folder exists beside the settings file once these lookups have run.
  EXPECT_TRUE(fs::is_directory(data.Path() + "/logfiles"));
}

TEST(Folders, DataHomeGetsTheVendorFolders) {
  CTempDir home;
  // The data-folder variable is unset so that the XDG_DATA_HOME branch is taken; the vendor
  // folders are created, not only named.
  CEnvScope noDataDir("LUMETRA_DATA_DIR", nullptr);
  CEnvScope dataHome("XDG_DATA_HOME", home.Path().c_str());
  EXPECT_EQ(SharedDataFolder(), home.Path() + "/Veltrix/Tarvex");
  EXPECT_TRUE(fs::is_directory(home.Path() + "/Veltrix/Tarvex"));
}

TEST(Folders, WithoutDataHomeTheHomeFolderIsUsed) {
  CTempDir home;
  CEnvScope noDataDir("LUMETRA_DATA_DIR", nullptr);
  // With neither variable set, the vendor folders go under HOME/.local/share.
  CEnvScope noDataHome("XDG_DATA_HOME", nullptr);
  CEnvScope homeVar("HOME", home.Path().c_str());
  EXPECT_EQ(SharedDataFolder(), home.Path() + "/.local/share/Veltrix/Tarvex");
}

TEST(Folders, UncreatableSharedFolderBecomesEmpty) {
  CTempDir dir;
  // A plain file sits where a folder is needed, so plainfile/sub cannot be created. The shared
  // folder then comes back empty, and paths built on it start at the root, giving "/Lumetra.ini".
  WriteWholeFile(dir.File("plainfile"), "x");
  CEnvScope dataDir("LUMETRA_DATA_DIR", dir.File("plainfile/sub").c_str());
  EXPECT_EQ(SharedDataFolder(), "");
  EXPECT_EQ(SettingsFilePath(), "/Lumetra.ini");
}

TEST(Folders, MarkerFileKeepsEverythingBesideTheProgram) {
  CDataDirScope data;
  CTempDir program;
  // An empty marker file in the program folder turns off the shared folder, and every path is then
  // built on the program folder.
  WriteWholeFile(program.File("_useXPdirs"), "");
  SetProgramFolder(program.Path());
  EXPECT_FALSE(UsesSharedDataFolder());
  EXPECT_EQ(SharedDataFolder(), program.Path());
  EXPECT_EQ(SettingsFilePath(), program.Path() + "/Lumetra.ini");
  EXPECT_EQ(LogFilePath(), program.Path() + "/logfiles/Lumetra.log");
  // An empty program folder sends ProgramFolder back to its own lookup, shown by its no longer
  // matching the temporary folder.
  SetProgramFolder("");
  EXPECT_NE(ProgramFolder(), program.Path());
}

TEST(Folders, ProgramFolderIsTheExecutablesFolder) {
  // /proc/self/exe is resolved through links, so the answer must be the folder of the running test
  // binary.
  EXPECT_EQ(fs::path(ProgramFolder()), fs::canonical("/proc/self/exe").parent_path());
}

TEST(Folders, DocumentsFolderFollowsUserDirs) {
  CTempDir home;
  CEnvScope homeVar("HOME", home.Path().c_str());
  CEnvScope config("XDG_CONFIG_HOME", nullptr);
  // Without a user-dirs.dirs file, Documents under HOME is used.
  EXPECT_EQ(DocumentsFolder(), home.Path() + "/Documents");
  EXPECT_EQ(DefaultExportFile(), home.Path() + "/Documents/Lumetra.zid");
  // Once the file names XDG_DOCUMENTS_DIR, its $HOME prefix is replaced by the home folder, while
  // the comment and desktop lines are skipped.
  fs::create_directories(home.File(".config"));
  WriteWholeFile(home.File(".config/user-dirs.dirs"),
                 "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(DocumentsFolder(), home.Path() + "/Docs");
}

TEST(MakeDirectoryTree, CreatesWhatIsMissing) {
  CTempDir dir;
  struct Case {
    std::string path;
    bool ok;
  };
  WriteWholeFile(dir.File("file"), "x");
  // Cases run in order, so the repeated "one" finds the folder already made and must still
  // succeed; a path through a file, an existing file and the empty string all fail.
  const std::vector<Case> cases = {
      {dir.File("one"), true},
      {dir.File("a/b/c/d"), true},
      {dir.File("trailing/slash/"), true},
      {dir.File("one"), true},  // already there
      {dir.File("file/sub"), false},
      {dir.File("file"), false},  // a file is not a folder
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeDirectoryTree(c.path), c.ok);
    if (c.ok) {
      EXPECT_TRUE(fs::is_directory(c.path));
    }
  }
}

TEST(DeleteFolderContents, EmptiesFilesAndSubFolders) {
  CTempDir dir;
  CTempDir outside;
  WriteWholeFile(outside.File("keep.txt"), "keep");
  const std::string root = dir.File("root");
  fs::create_directories(root + "/sub/deeper");
  fs::create_directories(root + "/.hidden");
  WriteWholeFile(root + "/a.dat", "a");
  WriteWholeFile(root + "/.dotfile", "a");
  WriteWholeFile(root + "/sub/b.dat", "b");
  WriteWholeFile(root + "/sub/deeper/c.dat", "c");
  WriteWholeFile(root + "/.hidden/h.dat", "h");
  // The read-only file and the folder link show that both are removed, and that removing the link
  // leaves the target's contents alone.
  fs::permissions(root + "/a.dat", fs::perms::owner_read);
  fs::create_directory_symlink(outside.Path(), root + "/link");

  // With false the root stays; the hidden folder .hidden survives with its file, while the hidden
  // file .dotfile is removed.
  DeleteFolderContents(root, false);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(root)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{".hidden"});
  EXPECT_TRUE(fs::exists(root + "/.hidden/h.dat"));
  EXPECT_TRUE(fs::exists(outside.File("keep.txt")));  // links are not followed

  // The hidden folder is cleared by hand, so the second call finds only ordinary entries.
  fs::remove_all(root + "/.hidden");
  fs::create_directories(root + "/sub");
  WriteWholeFile(root + "/sub/b.dat", "b");
  // With true the root itself is removed as well.
  DeleteFolderContents(root, true);
  EXPECT_FALSE(fs::exists(root));
}

}  // namespace
