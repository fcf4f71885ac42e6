// A bug report never touches the player's data, and nothing given on the command line or lying
// beside the profile can hold the game up: the executable run as a support engineer and a player
// would run it, on folders made by each case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orvane/core/nrbf.h"
#include "orvane/core/save_folder_lock.h"
#include "orvane/data/user_info_data.h"
#include "orvane/tools/recording.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/command.h"
#include "tests/support/memory_limit.h"
#include "tests/support/offscreen.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ListNames;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string kAssets = std::string(" --assets ") + ORVANE_ASSETS;

Bytes ProfileBytes(int gold, int level) {
  UserInfoData d;
  d.goldNum = gold;
  d.curLevel = d.unlockLevelIndex = level;
  return Nrbf::Write(ToRecord(d));
}

// A player's own profile, and the one a bug report carries.
const Bytes kPlayers = ProfileBytes(777, 9);
const Bytes kRecorded = ProfileBytes(0, 1);

// A recorded session, as a support engineer receives it: it checks that it plays on the profile
// it carries and presses the start button (an analytics event, and the profile is read).
std::string Recording(const Bytes& profile) {
  return "#@ host recorded\n#@ profile " + Base64Encode(profile) +
         "\n0 wait-active Canvas/MainPanel/StartBtn 3\n+0 expect-profile goldNum 0\n+0 expect-profile curLevel 1\n"
         "+0.5 click Canvas/MainPanel/StartBtn\n+1 quit\n";
}

// The game with `args`, after the shell's `prefix` ("cd DIR &&", "VAR=value").
testsupport::CommandResult Orvane(const std::string& prefix, const std::string& args) {
  testsupport::UseOffscreenSdl();
  return testsupport::RunCommand(prefix + " " + testsupport::HangGuarded(std::string(ORVANE_BINARY) + " " + args));
}

void WriteText(const fs::path& file, const std::string& text) { WriteBytes(file, Bytes(text.begin(), text.end())); }

// Every file below `root`, with what it is and holds: a folder compared before and after.
std::vector<std::string> Snapshot(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const fs::file_status st = fs::symlink_status(e.path());
    std::string line = fs::relative(e.path(), root).string() + " " + std::to_string(static_cast<int>(st.type()));
    if (st.type() == fs::file_type::regular) {
      const Bytes b = ReadBytes(e.path());
      line += " " + std::string(b.begin(), b.end());
    } else if (st.type() == fs::file_type::symlink) {
      line += " -> " + fs::read_symlink(e.path()).string();
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The four folders a replay may be pointed at with --data-dir. The player's bytes (and whatever
// else is there) are the same afterwards in each: a recording is refused a --data-dir, before
// anything is read or written.
TEST(PlayerData, AReplayIsRefusedAPlayersFolderAndLeavesItAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& gameData, const fs::path& root)> make;
    bool heldByAGame;
  };
  const auto players = [](const fs::path& g, const fs::path&) { WriteBytes(g / "UserInfo", kPlayers); };
  const Case cases[] = {
      {"a player's folder", players, false},
      {"a folder held by a running game", players, true},
      {"a named pipe in the profile's place",
       [](const fs::path& g, const fs::path&) {
         fs::create_directories(g);
         ASSERT_EQ(::mkfifo((g / "UserInfo").c_str(), 0600), 0);
       },
       false},
      {"a link in the profile's place",
       [](const fs::path& g, const fs::path& root) {
         WriteBytes(root / "elsewhere" / "UserInfo", kPlayers);
         fs::create_directories(g);
         fs::create_symlink("../../elsewhere/UserInfo", g / "UserInfo");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataDir root;
    const fs::path player = root.path() / "player";
    c.make(player / "GAMEDATA", root.path());
    const fs::path recording = root.path() / "bug.script";
    WriteText(recording, Recording(kRecorded));
    const std::vector<std::string> before = Snapshot(root.path());
    std::optional<SaveFolderLock> game;
    if (c.heldByAGame) {
      ASSERT_TRUE(game.emplace(player / "GAMEDATA").held());
    }

    for (const char* mode : {"--headless", "--screenshot shot.png --seconds 2"}) {
      SCOPED_TRACE(mode);
      const auto r =
          Orvane("cd " + root.path().string() + " &&",
                 std::string(mode) + " --script " + recording.string() + " --data-dir " + player.string() + kAssets);
      EXPECT_EQ(r.code, 2) << r.out;
      EXPECT_NE(r.out.find("a recorded session replays on the profile it carries, in a throw-away folder; "
                           "--data-dir is not used with one"),
                std::string::npos)
          << r.out;
      EXPECT_EQ(Snapshot(root.path()), before) << "the player's bytes, and all else, as they were";
    }
  }
}

// Without --data-dir a replay plays on the profile it carries, in memory and in a throw-away
// folder, headless and in the window alike: the player's own folder (the default one) is never
// read or written, not even by the analytics of the start button.
TEST(PlayerData, AReplayPlaysOnItsOwnProfileAndNeverOnThePlayers) {
  testing::TempDataDir root;
  WriteBytes(root.path() / "xdg" / "orvane" / "GAMEDATA" / "UserInfo", kPlayers);
  WriteText(root.path() / "bug.script", Recording(kRecorded));
  const std::vector<std::string> before = Snapshot(root.path() / "xdg");
  const std::string env = "cd " + root.path().string() + " && XDG_DATA_HOME=" + (root.path() / "xdg").string();
  for (const char* mode : {"--headless", "--screenshot shot.png --seconds 3"}) {
    SCOPED_TRACE(mode);
    const auto r = Orvane(env, std::string(mode) + " --script bug.script" + kAssets);
    EXPECT_EQ(r.code, 0) << "the recorded profile (0 gold, level 1), not the player's (777, level 9):\n" << r.out;
    EXPECT_NE(r.out.find(R"("event":"result","result":"pass")"), std::string::npos) << r.out;
    EXPECT_EQ(Snapshot(root.path() / "xdg"), before);
  }
}

// A recording starts from the profile the game read, once: it never reads the file again (a pipe
// there would hold the window at its start, a link to an endless device would fill the memory).
// With the file unreadable the session plays on a default profile, and that is what it records.
TEST(PlayerData, ARecordingCarriesTheProfileTheGameRead) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& gameData)> make;
    Bytes recorded;
  };
  const Bytes defaults = Nrbf::Write(ToRecord(UserInfoData{}));
  const Case cases[] = {
      {"a player's profile", [](const fs::path& g) { WriteBytes(g / "UserInfo", kPlayers); }, kPlayers},
      {"no profile yet", [](const fs::path&) {}, defaults},
      {"a named pipe in the profile's place",
       [](const fs::path& g) {
         fs::create_directories(g);
         ASSERT_EQ(::mkfifo((g / "UserInfo").c_str(), 0600), 0);
       },
       defaults},
      {"a link to an endless device in the profile's place",
       [](const fs::path& g) {
         fs::create_directories(g);
         fs::create_symlink("/dev/zero", g / "UserInfo");
       },
       defaults},
  };
  // 4 GB of address space: reading an endless device would fail there rather than fill the
  // machine (no limit under AddressSanitizer, whose address space is its own).
  const std::string memoryLimit = testsupport::kMemoryLimits ? "ulimit -v 4000000 &&" : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataDir root;
    const fs::path data = root.path() / "data";
    c.make(data / "GAMEDATA");
    const fs::path recording = root.path() / "bug.script";
    const auto r =
        Orvane(memoryLimit, "--screenshot " + (root.path() / "shot.png").string() + " --seconds 0.5 --record " +
                                recording.string() + " --data-dir " + data.string() + kAssets);
    EXPECT_EQ(r.code, 0) << r.out;
    const Bytes text = ReadBytes(recording);
    std::string error;
    const ReplaySetup setup = ReadReplaySetup(std::string(text.begin(), text.end()), &error);
    ASSERT_TRUE(setup.profile.has_value()) << error << std::string(text.begin(), text.end());
    EXPECT_EQ(*setup.profile, c.recorded);
    // And the bug report replays.
    EXPECT_EQ(Orvane("", "--headless --script " + recording.string() + kAssets).code, 0);
  }
}

// The player presses the start button (its analytics event) with something else than a file where
// analytics.jsonl goes: the run plays on, one error line says why, and nothing reaches what is
// there (a pipe nobody reads would have held the game at the button for good).
TEST(PlayerData, NothingBesideTheProfileHoldsTheGameUp) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& data, const fs::path& root)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a named pipe",
       [](const fs::path& d, const fs::path&) {
         fs::create_directories(d);
         ASSERT_EQ(::mkfifo((d / "analytics.jsonl").c_str(), 0600), 0);
       },
       "No such device or address"},
      {"a link to another file",
       [](const fs::path& d, const fs::path& root) {
         WriteText(root / "notes.txt", "a player's notes\n");
         fs::create_directories(d);
         fs::create_symlink("../notes.txt", d / "analytics.jsonl");
       },
       "a symbolic link, which is not followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataDir root;
    const fs::path data = root.path() / "data";
    c.make(data, root.path());
    WriteText(root.path() / "start.script",
              "0 wait-active Canvas/MainPanel/StartBtn 3\n+0.5 click Canvas/MainPanel/StartBtn\n"
              "+0 wait-active Canvas/GuidePanel 8\n");
    const auto r = Orvane("", "--headless --script " + (root.path() / "start.script").string() + " --data-dir " +
                                  data.string() + kAssets);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("analytics event \"StarGame_1\" not written"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    if (fs::exists(root.path() / "notes.txt")) {
      EXPECT_EQ(ReadBytes(root.path() / "notes.txt").size(), 17u);
    }
  }
}

// A named pipe, a device or a folder given where the command line wants a file: refused with the
// reason at once, never a wait for the pipe's other end, nor a session played and then lost.
TEST(PlayerData, WhatIsNotARegularFileIsRefusedOnTheCommandLine) {
  struct Case {
    const char* what;
    std::string args;  // "PIPE" and "DIR" stand for a named pipe and a folder
    int code;
    const char* reason;
  };
  const std::string shot = " --screenshot shot.png --seconds 0.5";
  const Case cases[] = {
      {"a pipe as the script, headless", "--headless --script PIPE", 2, "is not a regular file (it is a named pipe)"},
      {"a pipe as the script, in the window", "--script PIPE" + shot, 2, "is not a regular file (it is a named pipe)"},
      {"a device as the script", "--headless --script /dev/zero", 2, "is not a regular file (it is a device)"},
      {"a pipe as the recording", "--record PIPE" + shot, 2, "--record: \"PIPE\" is a named pipe, not a regular file"},
      {"a folder as the recording", "--record DIR" + shot, 2, "--record: \"DIR\" is a folder, not a regular file"},
      {"a pipe as the screenshot", "--screenshot PIPE --seconds 0.5", 1,
       "\"PIPE\" is a named pipe, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataDir root;
    const fs::path pipe = root.path() / "pipe", dir = root.path() / "dir";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(dir);
    auto expand = [&](std::string s) {
      for (auto [word, path] : {std::pair{std::string("PIPE"), pipe}, std::pair{std::string("DIR"), dir}})
        for (std::size_t at; (at = s.find(word)) != std::string::npos;) s.replace(at, word.size(), path.string());
      return s;
    };
    const std::string data = " --data-dir " + (root.path() / "data").string();
    const auto r = Orvane("cd " + root.path().string() + " &&", expand(c.args) + data + kAssets);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(expand(c.reason)), std::string::npos) << r.out;
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

}  // namespace
}  // namespace Orvane
