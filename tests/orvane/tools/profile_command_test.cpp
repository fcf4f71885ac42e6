/*
 * Runs the profile command on temporary save folders and checks its exit code, both output streams
 * and the bytes left on disk. Three tests call it in-process through RunIn, after writing UserInfo
 * and ClothesInfo files under GAMEDATA or leaving them out. The last one starts the built program
 * as a second process while a world in this process holds the folder. Throughout, the files are
 * compared byte for byte, because the command may create a missing profile but must not alter an
 * existing file.
 */
#include "orvane/tools/profile_command.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/clothes_info_data.h"
#include "orvane/data/user_info_data.h"
#include "orvane/data/user_manager.h"
#include "tests/orvane/data/profile_bytes.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::DefaultProfileBytes;
using testing::ListNames;
using testing::ReadBytes;
using testing::WriteBytes;

struct CommandRun {
  int code;
  std::string out, err;
};

// String streams stand in for the console, so results and complaints can be checked apart.
CommandRun RunIn(const std::filesystem::path& dataDir) {
  std::ostringstream out, err;
  int code = RunProfileCommand(dataDir, out, err);
  return {code, out.str(), err.str()};
}

TEST(ProfileCommand, PrintsTheFieldsInFileOrderThenTheWardrobe) {
  struct Case {
    const char* what;
    std::optional<UserInfoData> stored;     // nothing: no save file yet
    std::optional<ClothesInfoData> clothes;  // nothing: no wardrobe yet
    const char* expected;
  };
  // The first case expects the defaults, the second puts goldNum and curLevel at the two ends of
  // an int. The lower end is written as -2147483647 - 1 because 2147483648 does not fit an int
  // before the minus is applied.
  const Case cases[] = {
      {"no file", std::nullopt, std::nullopt,
       "goldNum=0\ncurLevel=1\nroleID=2001001\nbossID=4001001\nmusicValue=true\nsoundValue=true\n"
       "weathValue=true\nhotPixelValue=true\nunlockLevelIndex=1\nowned=none\nhatID=0\n"},
      {"stored", UserInfoData(2147483647, -2147483647 - 1, 2001002, 4001003, 50, false, true, false, false),
       ClothesInfoData{.owned = {2001002, 2002003, 4001003}, .hatID = 2002003},
       "goldNum=2147483647\ncurLevel=-2147483648\nroleID=2001002\nbossID=4001003\nmusicValue=false\n"
       "soundValue=true\nweathValue=false\nhotPixelValue=false\nunlockLevelIndex=50\n"
       "owned=2001002,2002003,4001003\nhatID=2002003\n"},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the profile created by the first cannot leak into the second.
    testing::TempDataDir dir;
    const auto file = dir.path() / "GAMEDATA" / "UserInfo";
    const auto clothes = dir.path() / "GAMEDATA" / "ClothesInfo";
    if (c.stored) WriteBytes(file, Nrbf::Write(ToRecord(*c.stored)));
    if (c.clothes) WriteBytes(clothes, Nrbf::Write(c.clothes->ToRecord()));
    CommandRun run = RunIn(dir.path());
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.out, c.expected) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    // A stored profile must come through unchanged, while a missing one is created with the
    // default bytes.
    EXPECT_EQ(ReadBytes(file), c.stored ? Nrbf::Write(ToRecord(*c.stored)) : DefaultProfileBytes()) << c.what;
    EXPECT_EQ(std::filesystem::exists(clothes), c.clothes.has_value()) << c.what << ": a wardrobe is never made";
  }
}

// A wardrobe whose bytes are not one, or that cannot be read at all: reported, left as it was.
TEST(ProfileCommand, ReportsAnUnreadableWardrobeAndLeavesItExactlyAsItWas) {
  testing::TempDataDir dir;
  const auto folder = dir.path() / "GAMEDATA";
  const Bytes bad{0, 1, 2, 3};
  WriteBytes(folder / "ClothesInfo", bad);
  engine::LogCapture log;

  CommandRun run = RunIn(dir.path());
  // The exit code reports the wardrobe even though the profile was read and printed. Output
  // therefore has to be judged together with the code: here it stops before the owned= line.
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.out.find("unlockLevelIndex=1\n"), std::string::npos) << "the profile is printed first";
  EXPECT_EQ(run.out.find("owned="), std::string::npos);
  EXPECT_NE(run.err.find((folder / "ClothesInfo").string() + " cannot be read"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(folder / "ClothesInfo"), bad);
  // UserInfo appears because none was stored, so the command made the default one. No backup or
  // temporary file may join the two.
  EXPECT_EQ(ListNames(folder), (std::vector<std::string>{"ClothesInfo", "UserInfo"}));
}

TEST(ProfileCommand, ReportsAnUnreadableFileAndLeavesItExactlyAsItWas) {
  testing::TempDataDir dir;
  const auto folder = dir.path() / "GAMEDATA";
  Bytes bad = DefaultProfileBytes();
  // This byte is the first letter of the class name, which is why the log check below expects
  // "Xrvane". Anything that lengthens the bytes before the name moves this index.
  bad[99] = 'X';  // another class name
  WriteBytes(folder / "UserInfo", bad);
  engine::LogCapture log;

  CommandRun run = RunIn(dir.path());
  EXPECT_EQ(run.code, 2);
  // Unlike a bad wardrobe, a bad profile leaves nothing to print.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find((folder / "UserInfo").string() + " cannot be read"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(folder / "UserInfo"), bad);
  EXPECT_EQ(ListNames(folder), std::vector<std::string>{"UserInfo"});
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "class name \"Xrvane.UserInfoData\""), 1u);
}

#ifdef ORVANE_BINARY
// A second process on a folder that a running game holds: it reads and prints the profile, says
// plainly that the folder is in use, and writes nothing.
TEST(ProfileCommand, ASecondProcessOnAFolderInUseReadsButNeverWrites) {
  testing::TempDataDir dir;
  const auto folder = dir.path() / "GAMEDATA";
  const UserInfoData stored(70, 3, 2001001, 4001001, 3, true, false, true, true);
  WriteBytes(folder / "UserInfo", Nrbf::Write(ToRecord(stored)));
  // Created after the file is written, so the game starts from the stored profile with 70 gold.
  engine::World game(engine::WorldOptions{.assetRoots = {}, .dataDir = dir.path()});
  // Changing the gold also saves it, so the bytes read next already contain 71. The second process
  // must print that number, not the 70 written at first.
  UserManager::Instance().SetGoldNum(71);  // the running game holds the folder
  const Bytes held = ReadBytes(folder / "UserInfo");

  // Kept beside GAMEDATA, not in it, so the listing at the end shows only what the game and the
  // command left there.
  const auto errFile = dir.path() / "err.txt";
  const std::string cmd =
      std::string(ORVANE_BINARY) + " profile --data-dir '" + dir.path().string() + "' 2>'" + errFile.string() + "'";
  std::string out;
  // The pipe carries standard output alone, since the command line sends standard error to the
  // file. It is read to its end before pclose, so the child can finish writing.
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(out.find("goldNum=71\n"), std::string::npos) << out;
  std::ifstream errIn(errFile);
  const std::string err((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
  // Being in use is a notice, not a failure: the exit code above is still 0.
  EXPECT_NE(err.find("the save folder \"" + folder.string() + "\" is in use by another running game"),
            std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(folder / "UserInfo"), held);
  EXPECT_EQ(ListNames(folder), std::vector<std::string>{"UserInfo"});
}
#endif

}  // namespace
}  // namespace Orvane
