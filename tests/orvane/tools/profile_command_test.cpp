#include "orvane/tools/profile_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/log.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/user_info_data.h"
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

CommandRun RunIn(const std::filesystem::path& dataDir) {
  std::ostringstream out, err;
  int code = RunProfileCommand(dataDir, out, err);
  return {code, out.str(), err.str()};
}

TEST(ProfileCommand, PrintsTheFieldsInFileOrder) {
  struct Case {
    const char* what;
    std::optional<UserInfoData> stored;  // nothing: no save file yet
    const char* expected;
  };
  const Case cases[] = {
      {"no file", std::nullopt,
       "goldNum=0\ncurLevel=1\nroleID=2001001\nbossID=4001001\nmusicValue=true\nsoundValue=true\n"
       "weathValue=true\nhotPixelValue=true\nunlockLevelIndex=1\n"},
      {"stored", UserInfoData(2147483647, -2147483647 - 1, 2001002, 4001003, 50, false, true, false, false),
       "goldNum=2147483647\ncurLevel=-2147483648\nroleID=2001002\nbossID=4001003\nmusicValue=false\n"
       "soundValue=true\nweathValue=false\nhotPixelValue=false\nunlockLevelIndex=50\n"},
  };
  for (const Case& c : cases) {
    testing::TempDataDir dir;
    const auto file = dir.path() / "GAMEDATA" / "UserInfo";
    if (c.stored) WriteBytes(file, Nrbf::Write(ToRecord(*c.stored)));
    CommandRun run = RunIn(dir.path());
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.out, c.expected) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(ReadBytes(file), c.stored ? Nrbf::Write(ToRecord(*c.stored)) : DefaultProfileBytes()) << c.what;
  }
}

TEST(ProfileCommand, ReportsAnUnreadableFileAndLeavesItExactlyAsItWas) {
  testing::TempDataDir dir;
  const auto folder = dir.path() / "GAMEDATA";
  Bytes bad = DefaultProfileBytes();
  bad[99] = 'X';  // another class name
  WriteBytes(folder / "UserInfo", bad);
  engine::LogCapture log;

  CommandRun run = RunIn(dir.path());
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find((folder / "UserInfo").string() + " cannot be read"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(folder / "UserInfo"), bad);
  EXPECT_EQ(ListNames(folder), std::vector<std::string>{"UserInfo"});
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "class name \"Xrvane.UserInfoData\""), 1u);
}

}  // namespace
}  // namespace Orvane
