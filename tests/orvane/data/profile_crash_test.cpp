// A game killed at any moment while it saves its profile. After each SIGKILL the save file holds
// a whole profile, the one saved last or the one being saved, and the next start leaves no
// temporary file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/util.h"
#include "orvane/data/user_manager.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using testing::ListNames;

constexpr int kKills = 100;
constexpr int kMaxDelayMicros = 4000;  // after the child is saving
constexpr int kStartKillEvery = 10;    // every tenth kill lands during the start instead

// The n-th profile the saving child writes; the 0th is the default profile.
UserInfoData StateAt(int n) {
  UserInfoData d;
  d.goldNum = n;
  d.curLevel = 1 + n % 50;
  d.musicValue = n % 2 == 0;
  d.unlockLevelIndex = 1 + n % 7;
  return d;
}

void Report(int fd, int n) {
  if (::write(fd, &n, sizeof n) != sizeof n) ::_exit(3);
}

// The child: a game that loads the profile (claiming the folder and clearing it of interrupted
// saves), reports the state it found, then saves the next state and reports it, forever.
[[noreturn]] void SaveForever(const fs::path& dataDir, int reportFd) {
  engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dataDir});
  UserManager& users = UserManager::Instance();
  int n = users.GoldNum();
  if (!users.SavesToFile()) ::_exit(2);
  Report(reportFd, n);
  for (;;) {
    users.UserInfoData() = StateAt(++n);
    users.Save();
    Report(reportFd, n);
  }
}

std::vector<int> ReadReports(int fd) {
  std::vector<int> out;
  int n = 0;
  while (::read(fd, &n, sizeof n) == sizeof n) out.push_back(n);
  return out;
}

TEST(ProfileCrash, SavesKilledAtRandomMomentsLeaveAWholeProfileAndNoTemporaryFile) {
  testing::TempDataDir dir;
  const fs::path folder = dir.path() / "GAMEDATA";
  const fs::path file = folder / "UserInfo";
  {
    engine::World first(engine::WorldOptions{.assetRoots = {}, .dataDir = dir.path()});
    ASSERT_EQ(UserManager::Instance().UserInfoData(), StateAt(0));  // made and saved
  }
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay(0, kMaxDelayMicros);
  int start = 0, duringSave = 0, newState = 0, duringStart = 0;
  const auto began = std::chrono::steady_clock::now();

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SaveForever(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    const bool atStart = kill % kStartKillEvery == kStartKillEvery - 1;
    if (!atStart) {
      int ready = -1;
      ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
      ASSERT_EQ(ready, start);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random) / (atStart ? 4 : 1)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
    std::vector<int> reports = ReadReports(fds[0]);
    ::close(fds[0]);
    if (atStart && reports.empty()) ++duringStart;
    const int lastSaved = reports.empty() ? start : reports.back();

    // Whole and readable: the state saved last, or the one whose rename the kill just missed.
    std::string error;
    const std::optional<SavedRecord> record = Nrbf::Read(testing::ReadBytes(file), error);
    ASSERT_TRUE(record) << error;
    const std::optional<UserInfoData> onDisk = FromRecord<UserInfoData>(*record, error);
    ASSERT_TRUE(onDisk) << error;
    ASSERT_TRUE(*onDisk == StateAt(lastSaved) || *onDisk == StateAt(lastSaved + 1))
        << "gold " << onDisk->goldNum << " after the save of " << lastSaved;
    if (*onDisk == StateAt(lastSaved + 1)) ++newState;
    if (ListNames(folder) != std::vector<std::string>{"UserInfo"}) ++duringSave;

    // The next start finds that profile and leaves no temporary file.
    engine::World next(engine::WorldOptions{.assetRoots = {}, .dataDir = dir.path()});
    engine::LogCapture log;
    ASSERT_EQ(UserManager::Instance().UserInfoData(), *onDisk);
    EXPECT_EQ(ListNames(folder), std::vector<std::string>{"UserInfo"});
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
    start = onDisk->goldNum;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "%d kills in %.1f s: %d left a temporary file of the save under way, %d landed after a rename "
      "(the new profile on disk), %d came before the child's first save, %d saves in all\n",
      kKills, seconds, duringSave, newState, duringStart, start);
  // The kills must have landed inside saves for the checks above to mean anything.
  EXPECT_GT(duringSave, 0);
}

}  // namespace
}  // namespace Orvane
