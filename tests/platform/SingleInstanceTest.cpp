/*
 * Tests the lock that lets one instance run per data folder. Different folders each get a lock,
 * but the same folder is refused under any spelling, including a symlink, until its holder
 * releases it. The fixture points XDG_RUNTIME_DIR at a temporary folder, where the lock file must
 * be owner-only. Without that variable the lock goes in a per-user folder under TMPDIR, which is
 * refused if it is not private or is a link.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

// Sets or clears an environment variable for the life of the object.
class CEnvScope {
 public:
  CEnvScope(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    // m_had is kept apart from m_old, so a variable that was set but empty is restored as empty
    // rather than removed.
    m_had = std::getenv(name) != nullptr;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~CEnvScope() {
    if (m_had) {
      setenv(m_name, m_old.c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  CEnvScope(const CEnvScope&) = delete;
  CEnvScope& operator=(const CEnvScope&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; every use here passes a string
  // literal.
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  CTempDir m_runtime;
  // Declared after m_runtime, so the folder exists when the variable is pointed at it, and the
  // variable is restored before the folder is removed.
  CEnvScope m_env{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
  CTempDir m_folders;
};

TEST_F(SingleInstanceTest, TwoDataFoldersRunSideBySide) {
  std::filesystem::create_directory(m_folders.File("north"));
  std::filesystem::create_directory(m_folders.File("south"));
  CSingleInstance north;
  CSingleInstance south;
  EXPECT_TRUE(north.Acquire(m_folders.File("north")));
  EXPECT_TRUE(south.Acquire(m_folders.File("south")));
  EXPECT_TRUE(north.Held());
  EXPECT_TRUE(south.Held());
  EXPECT_NE(CSingleInstance::LockPath(m_folders.File("north")),
            CSingleInstance::LockPath(m_folders.File("south")));
}

TEST_F(SingleInstanceTest, TheSameFolderUnderAnySpellingIsRefused) {
  const std::string folder = m_folders.File("point");
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory_symlink(folder, m_folders.File("link"));
  CSingleInstance first;
  ASSERT_TRUE(first.Acquire(folder));
  for (const std::string& spelling : {folder, folder + "/", folder + "/.",
                                      m_folders.File("point/../point"), m_folders.File("link")}) {
    SCOPED_TRACE(spelling);
    CSingleInstance second;
    EXPECT_FALSE(second.Acquire(spelling));
    EXPECT_FALSE(second.Held());
    // No error text means the lock was refused because it is held, not because something failed.
    EXPECT_EQ(second.Error(), "");  // taken, not broken
  }
  first.Release();
  CSingleInstance third;
  // After Release, the folder can be taken again even through its link.
  EXPECT_TRUE(third.Acquire(m_folders.File("link")));
}

TEST_F(SingleInstanceTest, LockFileIsInTheRuntimeFolderAndOwnerOnly) {
  // With umask 0, the 0600 mode must come from the lock code itself, not from the umask.
  const mode_t old = ::umask(0);
  CSingleInstance instance;
  ASSERT_TRUE(instance.Acquire(m_folders.Path()));
  ::umask(old);
  const std::string path = CSingleInstance::LockPath(m_folders.Path());
  // The lock file sits directly in the runtime folder, with a fixed prefix and a .mtx ending.
  EXPECT_EQ(path.rfind(m_runtime.Path() + "/Lumetra-", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".mtx");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockIsInAFolderOfThisUser) {
  CTempDir temp;
  CEnvScope noRuntime("XDG_RUNTIME_DIR", nullptr);
  CEnvScope tmpdir("TMPDIR", temp.Path().c_str());
  // The fallback folder is named after the effective user id.
  const std::string own = temp.File("lumetra-" + std::to_string(::geteuid()));

  CSingleInstance instance;
  ASSERT_TRUE(instance.Acquire(m_folders.Path())) << instance.Error();
  EXPECT_EQ(CSingleInstance::LockPath(m_folders.Path()).rfind(own + "/Lumetra-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The folder must be a real folder, not a link, open to this user alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CSingleInstance second;
  // The lock in the fallback folder still refuses a second holder.
  EXPECT_FALSE(second.Acquire(m_folders.Path()));
  instance.Release();

  // A folder of that name that is another user's, that others may enter, or a link someone left
  // there, is not used.
  if (::geteuid() == 0) {
    // Only root can give the folder to another owner; it is given back afterwards so the cleanup
    // can remove it.
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    CSingleInstance foreign;
    EXPECT_FALSE(foreign.Acquire(m_folders.Path()));
    EXPECT_NE(foreign.Error().find("not a private folder"), std::string::npos);
    ASSERT_EQ(::chown(own.c_str(), 0, 0), 0);
  }
  ::chmod(own.c_str(), 0777);
  CSingleInstance open;
  EXPECT_FALSE(open.Acquire(m_folders.Path()));
  EXPECT_NE(open.Error().find("not a private folder"), std::string::npos) << open.Error();
  std::filesystem::remove_all(own);
  // A symlink in the folder's place is refused even though it points at an existing folder.
  std::filesystem::create_directory_symlink(temp.Path(), own);
  CSingleInstance linked;
  EXPECT_FALSE(linked.Acquire(m_folders.Path()));
  EXPECT_FALSE(linked.Error().empty());
}

}  // namespace
