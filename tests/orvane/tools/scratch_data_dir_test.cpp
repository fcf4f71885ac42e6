/*
 * Checks that a scratch data folder is new, private to its owner and removed together with its
 * content. TmpDirOverride sends $TMPDIR to a test folder, so whatever is created or left over can
 * be listed there. The last test does the same for the executable's simulate command, through the
 * child's environment.
 */
#include "orvane/tools/scratch_data_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using testing::ListNames;

// Points $TMPDIR at a folder of the test's own while alive.
class TmpDirOverride {
 public:
  // getenv returns a pointer that a later setenv may invalidate, so the value is copied into a
  // string first.
  explicit TmpDirOverride(const fs::path& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirOverride() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  // Empty when TMPDIR was not set; the destructor then unsets it rather than leaving a value
  // behind.
  std::optional<std::string> old_;
};

TEST(ScratchDataDir, AFreshPrivateFolderRemovedWithItsContent) {
  testing::TempDataDir tmp;
  const fs::path planted = tmp.path() / ("orvane-simulate-" + std::to_string(::getpid()));
  testing::WriteBytes(planted / "GAMEDATA" / "UserInfo", {1, 2, 3});  // what a predictable name would meet
  // Declared after `tmp`, so TMPDIR is restored before the folder it names is removed.
  TmpDirOverride override(tmp.path());

  std::string error;
  auto a = ScratchDataDir::Create(error);
  auto b = ScratchDataDir::Create(error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_NE(a->path(), b->path());
  for (const auto* dir : {a.get(), b.get()}) {
    EXPECT_EQ(dir->path().parent_path(), tmp.path());
    EXPECT_NE(dir->path(), planted);
    // lstat does not follow links, so a symlink to a folder would fail the S_ISDIR check.
    struct stat st{};
    ASSERT_EQ(::lstat(dir->path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 also covers the setuid, setgid and sticky bits, so 0700 means that none of
    // them is set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(ListNames(dir->path()).empty());
  }
  testing::WriteBytes(a->path() / "GAMEDATA" / "UserInfo", {4});
  fs::create_symlink(planted, a->path() / "link");
  // A copy, since the path is still needed after reset() has destroyed its owner.
  const fs::path gone = a->path();
  a.reset();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(planted / "GAMEDATA" / "UserInfo"));  // a link inside is not followed
  b.reset();
  EXPECT_EQ(ListNames(tmp.path()), std::vector<std::string>{planted.filename().string()});
}

TEST(ScratchDataDir, NoTemporaryFolderIsAnError) {
  testing::TempDataDir tmp;
  TmpDirOverride override(tmp.path() / "missing");
  std::string error;
  EXPECT_EQ(ScratchDataDir::Create(error), nullptr);
  EXPECT_FALSE(error.empty());
}

#ifdef ORVANE_BINARY
// The executable's simulate leaves nothing in the temporary folder, also when it fails.
TEST(ScratchDataDir, SimulateLeavesNothingBehind) {
  // `empty` lies outside `tmp`, so it doesn't show up in the listing that must be empty.
  testing::TempDataDir tmp, empty;
  // The shipped screens over the game fixture's play field.
  const std::string fixtures = ORVANE_FIXTURES "/screens --assets " ORVANE_FIXTURES "/game --assets " ORVANE_ASSETS;
  struct Case {
    std::string args;
    int code;
  };
  const Case cases[] = {
      {"simulate --level 2 --policy run --assets " + fixtures, 0},
      {"simulate --level 1 --policy run --assets " + empty.path().string(), 1},  // no start scene
  };
  for (const Case& c : cases) {
    const std::string cmd =
        "TMPDIR='" + tmp.path().string() + "' " + ORVANE_BINARY + " " + c.args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
    EXPECT_TRUE(ListNames(tmp.path()).empty()) << c.args;
  }
}
#endif

}  // namespace
}  // namespace Orvane
