/*
 * Checks the profile record by itself and then through its save file. The first tests fix the
 * defaults, the constructor's argument order and the written stream, byte for byte. The fixture
 * then starts a world on a temporary folder, where Util writes and reads GAMEDATA/UserInfo. The
 * failure tests take the default profile, shorten or alter it, and expect both that no record
 * comes back and that an error is logged.
 */
#include "orvane/data/user_info_data.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/util.h"
#include "tests/orvane/data/profile_bytes.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::DefaultProfileBytes;
using testing::ReadBytes;
using testing::WriteBytes;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(UserInfoData, DefaultsAreANewProfile) {
  UserInfoData d;
  EXPECT_EQ(d.goldNum, 0);
  EXPECT_EQ(d.curLevel, 1);
  EXPECT_EQ(d.roleID, 2001001);
  EXPECT_EQ(d.bossID, 4001001);
  EXPECT_TRUE(d.musicValue);
  EXPECT_TRUE(d.soundValue);
  EXPECT_TRUE(d.weathValue);
  EXPECT_TRUE(d.hotPixelValue);
  EXPECT_EQ(d.unlockLevelIndex, 1);
}

// The file keeps unlockLevelIndex last, after the four switches, but the constructor takes it
// before them. The five numbers are all different and the switches alternate, so swapping two
// neighbours would show.
TEST(UserInfoData, FullConstructorTakesTheUnlockedLevelFifth) {
  UserInfoData d(10, 20, 30, 40, 50, true, false, true, false);
  EXPECT_EQ(d.goldNum, 10);
  EXPECT_EQ(d.curLevel, 20);
  EXPECT_EQ(d.roleID, 30);
  EXPECT_EQ(d.bossID, 40);
  EXPECT_EQ(d.unlockLevelIndex, 50);
  EXPECT_TRUE(d.musicValue);
  EXPECT_FALSE(d.soundValue);
  EXPECT_TRUE(d.weathValue);
  EXPECT_FALSE(d.hotPixelValue);
}

// The end record sits at offset 263, hence 264 bytes. The size is checked first, so that a slip in
// the expected bytes stops the test before they are compared with the writer's.
TEST(UserInfoData, DefaultStreamIsTheFileLayoutByteForByte) {
  const Bytes expected = DefaultProfileBytes();
  ASSERT_EQ(expected.size(), 264u);
  EXPECT_EQ(Nrbf::Write(ToRecord(UserInfoData{})), expected);
}

class ProfileFileTest : public ::testing::Test {
 protected:
  // dir_ is declared before world_ because the world is built from its path, and it also outlives
  // the world.
  ProfileFileTest() : world_(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()}) {}
  std::filesystem::path File() const { return dir_.path() / "GAMEDATA" / "UserInfo"; }

  testing::TempDataDir dir_;
  engine::World world_;
  engine::LogCapture log_;
};

TEST_F(ProfileFileTest, ValuesRoundTripThroughTheFile) {
  // The int32 limits take as many bytes as any other number, so the file stays at 264 bytes for
  // every row.
  const UserInfoData cases[] = {
      UserInfoData(1234, 17, 2001002, 4001003, 12, false, true, false, true),
      UserInfoData(kMax, kMin, kMin, kMax, kMax, false, false, false, false),
      UserInfoData(kMin, kMax, -1, 0, kMin, true, true, true, true),
      UserInfoData(-1, 0, 0, -1, 0, true, false, false, true),
  };
  for (const UserInfoData& d : cases) {
    Util::SavaData("UserInfo", d);
    EXPECT_EQ(ReadBytes(File()).size(), 264u);
    EXPECT_EQ(Util::ReadData<UserInfoData>("UserInfo"), d) << d.goldNum;
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ProfileFileTest, EveryTruncationIsAnErrorWithNoRecord) {
  const Bytes whole = DefaultProfileBytes();
  // Runs from the empty file up to 263 bytes, where just the end record is missing.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    WriteBytes(File(), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    log_.Clear();
    EXPECT_FALSE(Util::ReadData<UserInfoData>("UserInfo")) << n;
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "ReadData(\"UserInfo\")"), 1u) << n;
  }
}

TEST_F(ProfileFileTest, CorruptOrForeignFilesAreErrorsWithNoRecord) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    const char* fault;
  };
  // The fault named can lie after the changed byte. With a library name length of 0x45, 69 instead
  // of 70, the name's last letter is read as the next record type. With goldNum typed as a
  // boolean, it takes one byte instead of four, so the first switch is read at offset 252, where
  // bossID holds 0x0C, which is 12.
  const Case cases[] = {
      {"header type", 0, 0x0C, "header record type"},
      {"header id", 8, 0x7F, "header id"},
      {"library name length", 22, 0x45, "class record type"},
      {"library name", 30, 'X', "library name \"Orvane.Xameplay"},
      {"library version", 48, '1', "library name \"Orvane.Gameplay, Version=1.0.0.0"},
      {"class record type", 93, 0x04, "class record type"},
      {"class name length", 98, 0xFF, "length of class name"},
      {"class name", 106, 'u', "class name \"Orvane.userInfoData\""},
      {"member count", 118, 0x08, "binary type"},
      {"member count high byte", 121, 0x01, "member count"},
      {"member name length", 122, 0xFF, "length of member name"},
      {"member name", 123, 'G', "\"GoldNum\""},
      {"binary type", 220, 0x02, "binary type"},
      {"int member typed bool", 226, 0x01, "boolean value 12"},  // later values shift by a byte
      {"bool member typed int", 230, 0x08, "stream ends"},  // values run 3 bytes past
      {"unknown primitive type", 234, 0x09, "primitive type 9"},
      {"class library id", 235, 0x03, "class library id"},
      {"boolean value", 256, 0x02, "boolean value 2"},
      {"end record", 263, 0x00, "message end"},
  };
  for (const Case& c : cases) {
    Bytes bytes = DefaultProfileBytes();
    bytes[c.offset] = c.value;
    WriteBytes(File(), bytes);
    log_.Clear();
    EXPECT_FALSE(Util::ReadData<UserInfoData>("UserInfo")) << c.what;
    // Stops here when nothing was logged, since the next check reads the first line.
    ASSERT_EQ(log_.Count(engine::LogLevel::Error), 1u) << c.what;
    EXPECT_NE(log_.Lines()[0].text.find(c.fault), std::string::npos) << c.what << ": " << log_.Lines()[0].text;
  }
}

TEST_F(ProfileFileTest, OnlyTheGamesOwnClassAndLibraryNamesAreAProfile) {
  const std::pair<std::string, std::string> names[] = {
      {"Orvane.UserInfoDatb", std::string(GameLibrary::kDisplayName)},
      {"Other.UserInfoData", std::string(GameLibrary::kDisplayName)},
      {"UserInfoData", std::string(GameLibrary::kDisplayName)},
      {"Orvane.UserInfoData", "Orvane.Gameplaz, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
      {"Orvane.UserInfoData", "Orvane.Gameplay"},
      {"Orvane.UserInfoData", ""},
  };
  for (const auto& [className, library] : names) {
    // The stream is written whole, with lengths that fit the changed names, so the names alone can
    // cause the refusal.
    SavedRecord r = ToRecord(UserInfoData{});
    r.className = className;
    r.libraryName = library;
    WriteBytes(File(), Nrbf::Write(r));
    log_.Clear();
    EXPECT_FALSE(Util::ReadData<UserInfoData>("UserInfo")) << className << " / " << library;
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, className == "Orvane.UserInfoData" ? "library name" : "class name"),
              1u)
        << className << " / " << library;
  }
}

}  // namespace
}  // namespace Orvane
