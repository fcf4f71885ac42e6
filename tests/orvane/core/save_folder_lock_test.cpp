/*
 * Checks that a lock object gives one holder exclusive use of a save folder, creating the folder
 * when needed and freeing it on destruction. Conflicts are tried both with a second lock in this
 * process and with a forked child, and failures are judged by state and message.
 */
#include "orvane/core/save_folder_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using State = SaveFolderLock::State;

// The state a lock on `folder` gets in a separate process.
State StateInAnotherProcess(const fs::path& folder) {
  // The child passes the lock's state back as its exit code. _exit ends it without running exit
  // handlers or flushing stdio buffers copied from the parent.
  pid_t pid = ::fork();
  if (pid == 0) {
    SaveFolderLock lock(folder);
    ::_exit(static_cast<int>(lock.state()));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return static_cast<State>(WEXITSTATUS(status));
}

TEST(SaveFolderLock, OneHolderAtATimeAcrossAndWithinProcesses) {
  testing::TempDataDir dir;
  const fs::path folder = dir.path() / "made" / "GAMEDATA";
  {
    // Neither "made" nor GAMEDATA exists yet, so the lock has to create both levels.
    SaveFolderLock first(folder);
    ASSERT_EQ(first.state(), State::Held) << first.error();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(testing::ListNames(folder).empty());  // the folder itself is locked: no file added
    EXPECT_EQ(first.error(), "");

    SaveFolderLock second(folder);
    EXPECT_EQ(second.state(), State::InUse);
    EXPECT_EQ(second.error(), "the save folder \"" + folder.string() + "\" is in use by another running game");
    EXPECT_EQ(StateInAnotherProcess(folder), State::InUse);
  }
  EXPECT_EQ(StateInAnotherProcess(folder), State::Held);  // released with its holder
  SaveFolderLock again(folder);
  EXPECT_TRUE(again.held());
}

TEST(SaveFolderLock, AFolderThatCannotBeMadeFailsWithTheRealReason) {
  testing::TempDataDir dir;
  // A regular file in the middle of the path makes creating the folder impossible.
  std::ofstream(dir.path() / "file") << "x";
  SaveFolderLock lock(dir.path() / "file" / "GAMEDATA");
  EXPECT_EQ(lock.state(), State::Failed);
  EXPECT_EQ(lock.error(),
            "cannot create the save folder \"" + (dir.path() / "file" / "GAMEDATA").string() + "\": Not a directory");
}

}  // namespace
}  // namespace Orvane
