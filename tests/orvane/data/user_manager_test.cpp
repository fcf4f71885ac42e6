#include "orvane/data/user_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "engine/log.h"
#include "engine/world.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/util.h"
#include "tests/orvane/data/profile_bytes.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane::UserManagerTests {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::DefaultProfileBytes;
using testing::ListNames;
using testing::ReadBytes;
using testing::WriteBytes;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Records what the gold and level handlers see, including the save file at that moment.
class Recorder : public Subscriber {
 public:
  struct Seen {
    int code;
    int value;
    UserInfoData live;
    std::optional<UserInfoData> onDisk;
  };
  Recorder() { EventBus::Instance().Register(*this); }
  ~Recorder() override { EventBus::Instance().UnRegister(*this); }

  std::vector<Seen> seen;
  std::function<void()> alsoDo;  // run inside each handler

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&Recorder::Gold>(EventCMD::GOLD_NUM_CHANGE);
    table.On<&Recorder::Level>(EventCMD::LEVEL_CHANGE);
  }

 private:
  void Gold(std::int32_t v) { Record(EventCMD::GOLD_NUM_CHANGE, v); }
  void Level(std::int32_t v) { Record(EventCMD::LEVEL_CHANGE, v); }
  void Record(int code, int v) {
    seen.push_back({code, v, UserManager::Instance().UserInfoData(), Util::ReadData<UserInfoData>("UserInfo")});
    if (alsoDo) alsoDo();
  }
};

class UserManagerTest : public ::testing::Test {
 protected:
  UserManagerTest() : world_(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()}) {
    Util::SetSaveStepHookForTesting([this](Util::SaveStep step, const fs::path&) {
      if (step == Util::SaveStep::TempCreated) ++saves_;
      return true;
    });
  }
  ~UserManagerTest() override { Util::SetSaveStepHookForTesting({}); }

  fs::path Folder() const { return dir_.path() / "GAMEDATA"; }
  fs::path File() const { return Folder() / "UserInfo"; }
  std::optional<UserInfoData> OnDisk() { return Util::ReadData<UserInfoData>("UserInfo"); }
  UserManager& Users() { return UserManager::Instance(); }

  testing::TempDataDir dir_;
  engine::World world_;
  engine::LogCapture log_;
  int saves_ = 0;
};

const UserInfoData kStored(321, 7, 2001003, 4001002, 9, false, true, false, true);

TEST_F(UserManagerTest, FirstAccessWithNoFileMakesAndSavesTheDefaultProfile) {
  EXPECT_FALSE(Users().IsLoaded());
  EXPECT_EQ(Users().UserInfoData(), UserInfoData{});
  EXPECT_EQ(ReadBytes(File()), DefaultProfileBytes());
  EXPECT_EQ(saves_, 1);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UserManagerTest, AStoredProfileIsReadOnceFieldByField) {
  Util::SavaData("UserInfo", kStored);
  saves_ = 0;
  EXPECT_EQ(Users().GoldNum(), 321);
  EXPECT_EQ(Users().CurLevel(), 7);
  EXPECT_EQ(Users().RoleID(), 2001003);
  EXPECT_EQ(Users().BossID(), 4001002);
  EXPECT_FALSE(Users().MusicValue());
  EXPECT_TRUE(Users().SoundValue());
  EXPECT_FALSE(Users().WeathValue());
  EXPECT_TRUE(Users().HotPixelValue());
  EXPECT_EQ(Users().UnlockLevelIndex(), 9);
  EXPECT_EQ(saves_, 0);

  WriteBytes(File(), DefaultProfileBytes());  // the live record is the truth from now on
  EXPECT_EQ(Users().UserInfoData(), kStored);
}

TEST_F(UserManagerTest, ChangesSurviveARestart) {
  Users().SetGoldNum(55);
  Users().SetWeathValue(false);
  Users().SetUnlockLevelIndex(4);
  engine::World restarted(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  UserInfoData expected;
  expected.goldNum = 55;
  expected.weathValue = false;
  expected.unlockLevelIndex = 4;
  EXPECT_EQ(UserManager::Instance().UserInfoData(), expected);
}

struct SetterCase {
  const char* name;
  std::function<void(UserManager&)> set;
  std::function<void(UserInfoData&)> expect;  // the same change on a plain record
  int code;                                   // 0: posts nothing
  int value;
};

const SetterCase kSetters[] = {
    {"GoldNum", [](UserManager& u) { u.SetGoldNum(40); }, [](UserInfoData& d) { d.goldNum = 40; },
     EventCMD::GOLD_NUM_CHANGE, 40},
    {"CurLevel", [](UserManager& u) { u.SetCurLevel(12); }, [](UserInfoData& d) { d.curLevel = 12; },
     EventCMD::LEVEL_CHANGE, 12},
    {"RoleID", [](UserManager& u) { u.SetRoleID(2001005); }, [](UserInfoData& d) { d.roleID = 2001005; }, 0, 0},
    {"BossID", [](UserManager& u) { u.SetBossID(4001004); }, [](UserInfoData& d) { d.bossID = 4001004; }, 0, 0},
    {"MusicValue", [](UserManager& u) { u.SetMusicValue(false); }, [](UserInfoData& d) { d.musicValue = false; }, 0,
     0},
    {"SoundValue", [](UserManager& u) { u.SetSoundValue(false); }, [](UserInfoData& d) { d.soundValue = false; }, 0,
     0},
    {"WeathValue", [](UserManager& u) { u.SetWeathValue(false); }, [](UserInfoData& d) { d.weathValue = false; }, 0,
     0},
    {"HotPixelValue", [](UserManager& u) { u.SetHotPixelValue(true); },
     [](UserInfoData& d) { d.hotPixelValue = true; }, 0, 0},
    {"UnlockLevelIndex", [](UserManager& u) { u.SetUnlockLevelIndex(30); },
     [](UserInfoData& d) { d.unlockLevelIndex = 30; }, 0, 0},
};

TEST_F(UserManagerTest, SettersStorePostThenSaveEvenWhenNothingChanges) {
  Recorder recorder;
  for (const SetterCase& c : kSetters) {
    Util::SavaData("UserInfo", kStored);
    UserInfoData expected = kStored;
    c.expect(expected);
    for (int round = 0; round < 2; ++round) {  // the second call sets the same value again
      engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
      UserManager& users = UserManager::Instance();
      users.UserInfoData();
      recorder.seen.clear();
      saves_ = 0;

      c.set(users);
      EXPECT_EQ(users.UserInfoData(), expected) << c.name;
      EXPECT_EQ(OnDisk(), expected) << c.name;
      EXPECT_EQ(saves_, 1) << c.name << " round " << round;
      if (c.code == 0) {
        EXPECT_TRUE(recorder.seen.empty()) << c.name;
        continue;
      }
      ASSERT_EQ(recorder.seen.size(), 1u) << c.name;
      const Recorder::Seen& s = recorder.seen[0];
      EXPECT_EQ(s.code, c.code) << c.name;
      EXPECT_EQ(s.value, c.value) << c.name;
      EXPECT_EQ(s.live, expected) << c.name;  // stored before the post
      EXPECT_EQ(s.onDisk, round == 0 ? kStored : expected) << c.name;  // saved after it
    }
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UserManagerTest, EverySetterLoadsTheProfileFirst) {
  for (const SetterCase& c : kSetters) {
    Util::SavaData("UserInfo", kStored);
    engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    UserManager& users = UserManager::Instance();
    ASSERT_FALSE(users.IsLoaded());
    c.set(users);
    UserInfoData expected = kStored;
    c.expect(expected);
    EXPECT_EQ(OnDisk(), expected) << c.name;  // the stored fields kept, not the defaults
  }
}

TEST_F(UserManagerTest, AFailingHandlerStillLeavesTheChangeSaved) {
  Users().UserInfoData();
  Recorder recorder;
  recorder.alsoDo = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(Users().SetGoldNum(77), std::runtime_error);
  EXPECT_EQ(OnDisk()->goldNum, 77);
  EXPECT_EQ(EventBus::Instance().QueuedCount(), 0u);
}

TEST_F(UserManagerTest, AdditionsHoldAtTheInt32Limits) {
  struct Case {
    const char* name;
    std::function<void(UserManager&, int)> add;
    int UserInfoData::*field;
    int start, delta, expected;
  };
  const Case cases[] = {
      {"gold", &UserManager::AddGold, &UserInfoData::goldNum, 10, 90, 100},
      {"gold", &UserManager::AddGold, &UserInfoData::goldNum, kMax - 5, 100, kMax},
      {"gold", &UserManager::AddGold, &UserInfoData::goldNum, kMax, kMax, kMax},
      {"gold", &UserManager::AddGold, &UserInfoData::goldNum, kMin + 1, -2, kMin},
      {"gold", &UserManager::AddGold, &UserInfoData::goldNum, 0, kMin, kMin},
      {"level", &UserManager::AddCurLevel, &UserInfoData::curLevel, 49, 1, 50},
      {"level", &UserManager::AddCurLevel, &UserInfoData::curLevel, kMax, 1, kMax},
      {"unlocked", &UserManager::AddUnlockLevelIndex, &UserInfoData::unlockLevelIndex, kMax, 1, kMax},
      {"unlocked", &UserManager::AddUnlockLevelIndex, &UserInfoData::unlockLevelIndex, kMin, -1, kMin},
  };
  Recorder recorder;
  for (const Case& c : cases) {
    Users().UserInfoData().*c.field = c.start;
    recorder.seen.clear();
    c.add(Users(), c.delta);
    EXPECT_EQ(Users().UserInfoData().*c.field, c.expected) << c.name << " " << c.start << " + " << c.delta;
    std::optional<UserInfoData> disk = OnDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ((*disk).*c.field, c.expected) << c.name;
    if (c.field != &UserInfoData::unlockLevelIndex) {
      ASSERT_EQ(recorder.seen.size(), 1u);
      EXPECT_EQ(recorder.seen[0].value, c.expected);  // the new total, not the difference
    }
  }
}

TEST_F(UserManagerTest, AnUnreadableProfileIsKeptAsideAndANewOneSaved) {
  struct Case {
    std::vector<std::string> alreadyKept;
    std::string keptAs;
  };
  const Case cases[] = {
      {{}, "UserInfo.unreadable"},
      {{"UserInfo.unreadable"}, "UserInfo.unreadable.1"},
      {{"UserInfo.unreadable", "UserInfo.unreadable.1"}, "UserInfo.unreadable.2"},
  };
  const Bytes whole = DefaultProfileBytes();
  const Bytes bad(whole.begin(), whole.end() - 1);
  for (const Case& c : cases) {
    fs::remove_all(Folder());
    for (const std::string& name : c.alreadyKept) WriteBytes(Folder() / name, Bytes{'o', 'l', 'd'});
    WriteBytes(File(), bad);
    engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    log_.Clear();

    EXPECT_EQ(UserManager::Instance().UserInfoData(), UserInfoData{}) << c.keptAs;
    EXPECT_EQ(ReadBytes(File()), DefaultProfileBytes());
    EXPECT_EQ(ReadBytes(Folder() / c.keptAs), bad) << c.keptAs;
    for (const std::string& name : c.alreadyKept) EXPECT_EQ(ReadBytes(Folder() / name), (Bytes{'o', 'l', 'd'}));
    std::vector<std::string> names = c.alreadyKept;
    names.push_back("UserInfo");
    names.push_back(c.keptAs);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListNames(Folder()), names);
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "ReadData(\"UserInfo\")"), 1u);
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "cannot be read; kept it as \"" + (Folder() / c.keptAs).string()),
              1u);
    EXPECT_EQ(log_.Count(engine::LogLevel::Error), 2u);
  }
}

TEST_F(UserManagerTest, InspectLoadLeavesAnUnreadableFileAlone) {
  const Bytes bad = {0x00, 0x01, 0x02};
  WriteBytes(File(), bad);
  EXPECT_EQ(Users().InspectLoad(), UserManager::LoadOutcome::Unreadable);
  EXPECT_FALSE(Users().IsLoaded());
  EXPECT_EQ(ReadBytes(File()), bad);
  EXPECT_EQ(ListNames(Folder()), std::vector<std::string>{"UserInfo"});
  EXPECT_EQ(saves_, 0);
}

TEST_F(UserManagerTest, InspectLoadOfAMissingOrGoodFileLoadsAsTheGameDoes) {
  EXPECT_EQ(Users().InspectLoad(), UserManager::LoadOutcome::Created);
  EXPECT_EQ(ReadBytes(File()), DefaultProfileBytes());
  EXPECT_EQ(Users().InspectLoad(), UserManager::LoadOutcome::Loaded);

  Util::SavaData("UserInfo", kStored);
  engine::World restarted(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  EXPECT_EQ(UserManager::Instance().InspectLoad(), UserManager::LoadOutcome::Loaded);
  EXPECT_EQ(UserManager::Instance().UserInfoData(), kStored);
}

TEST_F(UserManagerTest, SavingBeforeLoadingWritesNothing) {
  Util::SavaData("UserInfo", kStored);
  saves_ = 0;
  Users().SaveUserInfoData();
  Users().Save();
  EXPECT_EQ(saves_, 0);
  EXPECT_EQ(OnDisk(), kStored);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "not loaded"), 2u);
}

}  // namespace
}  // namespace Orvane::UserManagerTests
