/*
 * Drives the profile manager against real files in temporary folders: loading, setting, adding,
 * repairing, refusing a file and sharing a folder between games. UserManager::Instance() follows
 * the newest living World and starts out unloaded, so a second World inside a test plays a restart
 * or another running game, and the earlier manager is back once it is gone. The profile loads on
 * first access, so a test must put its file in place before that. The fixture counts saves through
 * a hook and captures the log, which lets the tests compare the live record, the file, the number
 * of saves and the messages.
 */
#include "orvane/data/user_manager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/save_folder_lock.h"
#include "orvane/core/util.h"
#include "tests/orvane/data/profile_bytes.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/temp_assets.h"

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
  // The live record and the file are both taken inside the handler, which shows whether the event
  // came before or after the save.
  struct Seen {
    int code;
    int value;
    UserInfoData live;
    std::optional<UserInfoData> onDisk;
  };
  Recorder() { EventBus::Instance().Register(*this); }
  ~Recorder() override { EventBus::Instance().UnRegister(*this); }

  std::vector<Seen> seen;
  // Runs after the entry is added to seen, so a function that throws still leaves the entry there.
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

// Declared early because the fixture's check takes it by reference, while its definition stands
// further down beside the cases.
struct ReadFailure;

class UserManagerTest : public ::testing::Test {
 protected:
  UserManagerTest() : world_(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()}) {
    // A save is counted when its temporary file is created, so a save that is refused before that
    // point leaves the count alone.
    Util::SetSaveStepHookForTesting([this](Util::SaveStep step, const fs::path&) {
      if (step == Util::SaveStep::TempCreated) ++saves_;
      return true;
    });
  }
  // The save hook holds a pointer to this fixture and must not outlive it. The read hook is
  // cleared here too, because a failed ASSERT can leave a test before its own reset.
  ~UserManagerTest() override {
    Util::SetSaveStepHookForTesting({});
    Util::SetReadFaultHookForTesting({});
  }

  fs::path Folder() const { return dir_.path() / "GAMEDATA"; }
  fs::path File() const { return Folder() / "UserInfo"; }
  // Reads the file anew through Util and not through the manager, so it shows what was saved and
  // not the live record. An injected read fault applies to it as well.
  std::optional<UserInfoData> OnDisk() { return Util::ReadData<UserInfoData>("UserInfo"); }
  // Looks the manager up on each call, so the answer changes while a test has another World alive.
  UserManager& Users() { return UserManager::Instance(); }
  /// Loads the profile after `c.arrange` and a failure that is not about its bytes: nothing is
  /// saved over the file, which stays as it was.
  void ExpectLeftAloneAndNothingSaved(const ReadFailure& c);

  // The order matters: the world is built from dir_'s path, and log_ comes after the world, so it
  // holds no lines from the world's construction.
  testing::TempDataDir dir_;
  engine::World world_;
  engine::LogCapture log_;
  int saves_ = 0;
};

// All five numbers and two of the switches differ from the defaults, so a load that fell back to a
// new profile cannot pass for this one.
const UserInfoData kStored(321, 7, 2001003, 4001002, 9, false, true, false, true);

// A missing file is the normal first start: one save and no log line.
TEST_F(UserManagerTest, FirstAccessWithNoFileMakesAndSavesTheDefaultProfile) {
  EXPECT_FALSE(Users().IsLoaded());
  EXPECT_EQ(Users().UserInfoData(), UserInfoData{});
  EXPECT_EQ(ReadBytes(File()), DefaultProfileBytes());
  EXPECT_EQ(saves_, 1);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UserManagerTest, AStoredProfileIsReadOnceFieldByField) {
  Util::SavaData("UserInfo", kStored);
  // SavaData above went through the same hook and was counted, so the count starts again here.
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
  // The first world is still alive and holds the folder, so this one could not save. Reading is
  // all that is needed here.
  engine::World restarted(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  UserInfoData expected;
  expected.goldNum = 55;
  expected.weathValue = false;
  expected.unlockLevelIndex = 4;
  EXPECT_EQ(UserManager::Instance().UserInfoData(), expected);
}

// set and expect make the same change, one through the manager and one on a plain record.
// Comparing whole records then also catches a setter that touches another field.
struct SetterCase {
  const char* name;
  std::function<void(UserManager&)> set;
  std::function<void(UserInfoData&)> expect;  // the same change on a plain record
  int code;                                   // 0: posts nothing
  int value;
};

// MusicValue, WeathValue and HotPixelValue are set to what kStored already holds, so for them even
// the first round changes nothing and must still save once.
const SetterCase kSetters[] = {
    {"GoldNum", [](UserManager& u) { u.SetGoldNum(40); }, [](UserInfoData& d) { d.goldNum = 40; },
     EventCMD::GOLD_NUM_CHANGE, 40},
    {"CurLevel", [](UserManager& u) { u.SetCurLevel(12); }, [](UserInfoData& d) { d.curLevel = 12; },
     EventCMD::LEVEL_CHANGE, 12},
    {"RoleID", [](UserManager& u) { u.SetRoleID(2001005); }, [](UserInfoData& d) { d.roleID = 2001005; }, 0, 0},
    {"BossID", [](UserManager& u) { u.SetBossID(4001004); }, [](UserInfoData& d) { d.bossID = 4001004; }, 0, 0},
    {"MusicValue", [](UserManager& u) { u.SetMusicValue(false); }, [](UserInfoData& d) { d.musicValue = false; }, 0, 0},
    {"SoundValue", [](UserManager& u) { u.SetSoundValue(false); }, [](UserInfoData& d) { d.soundValue = false; }, 0, 0},
    {"WeathValue", [](UserManager& u) { u.SetWeathValue(false); }, [](UserInfoData& d) { d.weathValue = false; }, 0, 0},
    {"HotPixelValue", [](UserManager& u) { u.SetHotPixelValue(true); }, [](UserInfoData& d) { d.hotPixelValue = true; },
     0, 0},
    {"UnlockLevelIndex", [](UserManager& u) { u.SetUnlockLevelIndex(30); },
     [](UserInfoData& d) { d.unlockLevelIndex = 30; }, 0, 0},
};

TEST_F(UserManagerTest, SettersStorePostThenSaveEvenWhenNothingChanges) {
  // Registered once, before the worlds below are made, and expected to hear the events of each of
  // them.
  Recorder recorder;
  for (const SetterCase& c : kSetters) {
    // The previous case left its own change in the file, so each case stores the starting profile
    // again.
    Util::SavaData("UserInfo", kStored);
    UserInfoData expected = kStored;
    c.expect(expected);
    for (int round = 0; round < 2; ++round) {  // the second call sets the same value again
      // A new world loads from the file: kStored in round 0, the changed profile in round 1. The
      // fixture's own manager is never loaded in this test, so it does not hold the folder and
      // each of these worlds can save.
      engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
      UserManager& users = UserManager::Instance();
      // Forces the load before the counters are reset, so that what follows is the setter's doing
      // alone.
      users.UserInfoData();
      recorder.seen.clear();
      saves_ = 0;

      c.set(users);
      EXPECT_EQ(users.UserInfoData(), expected) << c.name;
      EXPECT_EQ(OnDisk(), expected) << c.name;
      EXPECT_EQ(saves_, 1) << c.name << " round " << round;
      // The recorder listens for the gold and level events, so for the other setters neither of
      // the two may arrive.
      if (c.code == 0) {
        EXPECT_TRUE(recorder.seen.empty()) << c.name;
        continue;
      }
      ASSERT_EQ(recorder.seen.size(), 1u) << c.name;
      const Recorder::Seen& s = recorder.seen[0];
      EXPECT_EQ(s.code, c.code) << c.name;
      EXPECT_EQ(s.value, c.value) << c.name;
      EXPECT_EQ(s.live, expected) << c.name;  // stored before the post
      // For GoldNum in round 0 the handler sees 40 in the live record while the file still says
      // 321. In round 1 the file already holds 40 from the round before.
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
    // Without this the test would prove nothing, since the setter itself has to trigger the load.
    // A setter that began from the defaults would save gold 0 over the stored 321.
    ASSERT_FALSE(users.IsLoaded());
    c.set(users);
    UserInfoData expected = kStored;
    c.expect(expected);
    EXPECT_EQ(OnDisk(), expected) << c.name;  // the stored fields kept, not the defaults
  }
}

TEST_F(UserManagerTest, AFailingHandlerStillLeavesTheChangeSaved) {
  // Loads first, so that the setter below is the only call that meets the throwing handler.
  Users().UserInfoData();
  Recorder recorder;
  recorder.alsoDo = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(Users().SetGoldNum(77), std::runtime_error);
  EXPECT_EQ(OnDisk()->goldNum, 77);
  // The event that failed must not stay queued, or it would be delivered again later.
  EXPECT_EQ(EventBus::Instance().QueuedCount(), 0u);
}

// A sum past either limit stops at the limit and does not wrap around. For example, kMax - 5 plus
// 100 gives kMax, and kMin + 1 minus 2 gives kMin.
TEST_F(UserManagerTest, AdditionsHoldAtTheInt32Limits) {
  struct Case {
    const char* name;
    std::function<void(UserManager&, int)> add;
    // A pointer to the member lets one loop set and check whichever field the row is about.
    int UserInfoData::* field;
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
    // Writes straight into the live record, which neither saves nor posts, so the entry expected
    // below comes from the addition.
    Users().UserInfoData().*c.field = c.start;
    recorder.seen.clear();
    c.add(Users(), c.delta);
    EXPECT_EQ(Users().UserInfoData().*c.field, c.expected) << c.name << " " << c.start << " + " << c.delta;
    std::optional<UserInfoData> disk = OnDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ((*disk).*c.field, c.expected) << c.name;
    // Gold and level post their new value, while a change of the unlocked level reaches neither
    // handler.
    if (c.field != &UserInfoData::unlockLevelIndex) {
      ASSERT_EQ(recorder.seen.size(), 1u);
      EXPECT_EQ(recorder.seen[0].value, c.expected);  // the new total, not the difference
    }
  }
}

// The file is kept under the first free name: ".unreadable", then ".unreadable.1", then
// ".unreadable.2". Copies kept earlier must survive with their bytes unchanged.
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
  // Just the end record is missing, which is why the message below says that the stream ends
  // before message end.
  const Bytes bad(whole.begin(), whole.end() - 1);
  for (const Case& c : cases) {
    // Each case starts from an empty folder, or the copies kept by the case before would change
    // which name is free.
    fs::remove_all(Folder());
    for (const std::string& name : c.alreadyKept) WriteBytes(Folder() / name, Bytes{'o', 'l', 'd'});
    WriteBytes(File(), bad);
    // Each case needs its own world, because a manager that has loaded does not read the file
    // again.
    engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    log_.Clear();

    EXPECT_EQ(UserManager::Instance().UserInfoData(), UserInfoData{}) << c.keptAs;
    EXPECT_EQ(ReadBytes(File()), DefaultProfileBytes());
    EXPECT_EQ(ReadBytes(Folder() / c.keptAs), bad) << c.keptAs;
    for (const std::string& name : c.alreadyKept) EXPECT_EQ(ReadBytes(Folder() / name), (Bytes{'o', 'l', 'd'}));
    std::vector<std::string> names = c.alreadyKept;
    names.push_back("UserInfo");
    names.push_back(c.keptAs);
    // The listing is compared in order, so the expected names have to be sorted.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListNames(Folder()), names);
    ASSERT_EQ(log_.Count(engine::LogLevel::Error), 1u);
    const std::string& line = log_.Lines()[0].text;
    EXPECT_NE(line.find("\"" + File().string() + "\" cannot be read: stream ends before message end"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("kept it as \"" + (Folder() / c.keptAs).string() + "\""), std::string::npos) << line;
  }
}

// Only bytes that are not a profile are a verdict on the file. Any other read failure says
// nothing about the player's progress: the file stays exactly as it is and nothing is saved over
// it in this run, whatever the player does; the next start reads it again.
struct ReadFailure {
  const char* what;
  std::function<void(const fs::path& file)> arrange;  // the file then holds kStored, or not
  // The step at which the injected error strikes.
  Util::ReadStep step;
  int injected;  // 0: the failure is real
  std::string reason;
};

void UserManagerTest::ExpectLeftAloneAndNothingSaved(const ReadFailure& c) {
  SCOPED_TRACE(c.what);
  fs::remove_all(Folder());
  c.arrange(File());
  // Taken before the load, so that a copy moved aside, a new profile or a leftover temporary file
  // would show up as a difference.
  const std::vector<std::string> before = ListNames(Folder());
  // Looks at the entry itself and not at what a link leads to, so a link replaced by a regular
  // file counts as a change.
  const fs::file_status statusBefore = fs::symlink_status(File());
  // The hook returns the case's error at the case's step and 0 at other steps. When injected is 0
  // it never interferes, and what arrange put there has to cause the failure.
  Util::SetReadFaultHookForTesting(
      [&](Util::ReadStep step, const fs::path&) { return step == c.step ? c.injected : 0; });
  {
    // The block ends this world before the next start below, which frees the folder for it.
    engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    log_.Clear();
    saves_ = 0;
    UserManager& users = UserManager::Instance();
    EXPECT_EQ(users.UserInfoData(), UserInfoData{});
    EXPECT_FALSE(users.SavesToFile());
    // On a normal profile each of these three calls would save. Here the changes stay in memory:
    // 50 gold on top of the default 0.
    users.AddGold(50);
    users.SetCurLevel(3);
    users.Save();
    EXPECT_EQ(users.GoldNum(), 50);  // the run goes on in memory
    EXPECT_EQ(saves_, 0);
    // One error covers the whole run. The three later requests to save must not add another.
    ASSERT_EQ(log_.Count(engine::LogLevel::Error), 1u);
    const std::string& line = log_.Lines()[0].text;
    EXPECT_NE(line.find(File().string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(line.find("left as it is"), std::string::npos) << line;
  }
  // Has to go before the next start below, which reads the file through the same hook.
  Util::SetReadFaultHookForTesting({});
  EXPECT_EQ(ListNames(Folder()), before);
  EXPECT_EQ(fs::symlink_status(File()).type(), statusBefore.type());
  EXPECT_FALSE(fs::exists(dir_.path() / "nowhere")) << "nothing was made where a link leads";
  // One case makes this file, beside the save folder. Clearing the folder does not reach it, so it
  // is removed here before the next case runs.
  if (fs::exists(dir_.path() / "elsewhere")) {
    EXPECT_EQ(ReadBytes(dir_.path() / "elsewhere"), Nrbf::Write(ToRecord(kStored)));
    fs::remove(dir_.path() / "elsewhere");
  }
  // Holds for the injected failures, where a good profile was there all along. Links, folders and
  // pipes have nothing to load.
  if (fs::symlink_status(File()).type() == fs::file_type::regular) {
    EXPECT_EQ(ReadBytes(File()), Nrbf::Write(ToRecord(kStored)));
    engine::World next(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    EXPECT_EQ(UserManager::Instance().UserInfoData(), kStored);  // the next start has it all
  }
}

// In the first three cases the file is a good profile and the error is injected. In the others the
// error is real, because something other than a regular file stands at the path.
TEST_F(UserManagerTest, AReadFailureThatIsNotBadContentLeavesTheFileAndSavesNothing) {
  // The system's own text for an error (each C library words them its own way).
  const auto text = [](int code) { return std::error_code(code, std::generic_category()).message(); };
  const auto stored = [](const fs::path& file) { WriteBytes(file, Nrbf::Write(ToRecord(kStored))); };
  const ReadFailure cases[] = {
      {"permission denied", stored, Util::ReadStep::Open, EACCES, text(EACCES)},
      {"too many open files", stored, Util::ReadStep::Open, EMFILE, text(EMFILE)},
      {"an I/O error", stored, Util::ReadStep::Read, EIO, text(EIO)},
      {"a folder in place of the file", [](const fs::path& file) { fs::create_directories(file / "inside"); },
       Util::ReadStep::Open, 0, "is not a regular file"},
      {"a symbolic link to itself",
       [](const fs::path& file) {
         // The save folder was removed before the case and has to exist before a link can be made
         // in it.
         fs::create_directories(file.parent_path());
         // The target is the bare file name, resolved in the link's own folder, so the link leads
         // back to itself.
         fs::create_symlink(file.filename(), file);
       },
       Util::ReadStep::Open, 0, "a symbolic link, which is not followed"},
      // A link is never followed: the file it leads to is neither read nor written.
      {"a symbolic link to a profile elsewhere",
       [](const fs::path& file) {
         // Two levels up from the file is the data folder, so the profile lies beside GAMEDATA and
         // not in it.
         WriteBytes(file.parent_path().parent_path() / "elsewhere", Nrbf::Write(ToRecord(kStored)));
         fs::create_directories(file.parent_path());
         // A relative target is resolved from the folder that holds the link, so this reaches the
         // file just written.
         fs::create_symlink("../elsewhere", file);
       },
       Util::ReadStep::Open, 0, "a symbolic link, which is not followed"},
      {"a symbolic link that leads nowhere",
       [](const fs::path& file) {
         fs::create_directories(file.parent_path());
         // Resolves to "nowhere" in the data folder. The shared check looks there afterwards,
         // since a write through the link would create it.
         fs::create_symlink("../nowhere", file);
       },
       Util::ReadStep::Open, 0, "a symbolic link, which is not followed"},
  };
  for (const ReadFailure& c : cases) ExpectLeftAloneAndNothingSaved(c);
}

// Opening it does not wait for a writer that never comes.
TEST_F(UserManagerTest, ANamedPipeInPlaceOfTheProfileIsLeftAlone) {
  ExpectLeftAloneAndNothingSaved({"a named pipe in place of the file",
                                  [](const fs::path& file) {
                                    fs::create_directories(file.parent_path());
                                    // A failed ASSERT returns from this lambda alone, and the
                                    // shared check would still go on.
                                    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                                  },
                                  Util::ReadStep::Open, 0, "is not a regular file"});
}

TEST_F(UserManagerTest, InspectLoadReportsAReadFailureAndLeavesTheFile) {
  Util::SavaData("UserInfo", kStored);
  // Fails whichever step comes first, because the hook ignores its arguments.
  Util::SetReadFaultHookForTesting([](Util::ReadStep, const fs::path&) { return EACCES; });
  EXPECT_EQ(Users().InspectLoad(), UserManager::LoadOutcome::Unreadable);
  // OnDisk below reads through the same hook and would fail as well.
  Util::SetReadFaultHookForTesting({});
  EXPECT_FALSE(Users().IsLoaded());
  EXPECT_EQ(OnDisk(), kStored);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Permission denied"), 1u);
}

TEST_F(UserManagerTest, BytesAfterTheEndRecordAreAccepted) {
  Bytes bytes = Nrbf::Write(ToRecord(kStored));
  // The added bytes begin with a second end record followed by bytes that form no profile. Reading
  // stops at the first end record, so they are not looked at.
  bytes.insert(bytes.end(), {0x0B, 0xFF, 0x00, 'x'});
  WriteBytes(File(), bytes);
  EXPECT_EQ(Users().UserInfoData(), kStored);
  EXPECT_EQ(ReadBytes(File()), bytes);  // read, not rewritten
  EXPECT_TRUE(log_.Lines().empty());
}

// A profile the game cannot run with: each such field goes back to its default with one warning
// naming it and its value, and the repaired profile is saved at once.
TEST(UserManagerRepair, FieldsTheGameCannotRunWithAreRepairedAndSaved) {
  // Holds templates for the default ids and for the ids of the good profile, so an id without a
  // template can be put back to a default that exists.
  testsupport::TempAssets assets;
  for (const char* t : {"Prefabs/RoleSpine/2001001", "Prefabs/RoleSpine/2001002", "Prefabs/BossSpine/4001001",
                        "Prefabs/BossSpine/4001002"})
    assets.Write(std::string(t) + ".prefab", R"({"name": "Actor"})");
  testsupport::TempAssets noActors;  // content without the default templates

  const UserInfoData good(12, 4, 2001002, 4001002, 6, true, false, true, false);
  // Each call starts from a new copy of the good profile, so the cases do not affect one another.
  auto with = [&](auto change) {
    UserInfoData d = good;
    change(d);
    return d;
  };
  struct Case {
    const char* what;
    UserInfoData stored;
    // A reference, so both sets of content have to outlive the cases. They are declared above them
    // for that reason.
    const testsupport::TempAssets& content;
    UserInfoData expected;
    std::vector<std::string> warnings;
  };
  // Levels below 1 become 1, and an id without a template becomes the default id. In the last row
  // the default 2001001 has no template either, so 2009999 stays and no warning is given.
  const Case cases[] = {
      {"a playable profile", good, assets, good, {}},
      {"current level 0",
       with([](auto& d) { d.curLevel = 0; }),
       assets,
       with([](auto& d) { d.curLevel = 1; }),
       {"curLevel 0 is below 1; set to 1"}},
      {"negative levels",
       with([](auto& d) { d.curLevel = -7, d.unlockLevelIndex = kMin; }),
       assets,
       with([](auto& d) { d.curLevel = 1, d.unlockLevelIndex = 1; }),
       {"curLevel -7 is below 1; set to 1", "unlockLevelIndex -2147483648 is below 1; set to 1"}},
      {"a character with no template",
       with([](auto& d) { d.roleID = 2009999; }),
       assets,
       with([](auto& d) { d.roleID = 2001001; }),
       {"roleID 2009999 has no character template (Prefabs/RoleSpine/2009999); set to 2001001"}},
      {"a boss with no template",
       with([](auto& d) { d.bossID = -1; }),
       assets,
       with([](auto& d) { d.bossID = 4001001; }),
       {"bossID -1 has no boss template (Prefabs/BossSpine/-1); set to 4001001"}},
      {"content without the default templates keeps the ids",
       with([](auto& d) { d.roleID = 2009999; }),
       noActors,
       with([](auto& d) { d.roleID = 2009999; }),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataDir dir;
    const fs::path file = dir.path() / "GAMEDATA" / "UserInfo";
    WriteBytes(file, Nrbf::Write(ToRecord(c.stored)));
    // The templates are looked up in this world's content, so each case starts it with its own
    // asset root.
    engine::World world(engine::WorldOptions{.assetRoots = {c.content.root()}, .dataDir = dir.path()});
    engine::LogCapture log;
    EXPECT_EQ(UserManager::Instance().UserInfoData(), c.expected);
    // The counts must agree before the loop uses the same index for both lists.
    ASSERT_EQ(log.Lines().size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(log.Lines()[i].level, engine::LogLevel::Warning);
      EXPECT_EQ(log.Lines()[i].text, "The profile's " + c.warnings[i]);
    }
    // Covers the cases without repairs too, where the expected bytes are the stored ones.
    EXPECT_EQ(ReadBytes(file), Nrbf::Write(ToRecord(c.expected)));
  }
}

// Two games on one save folder: the first holds it for as long as it runs; the second reads the
// profile, says so once, and plays on in memory without saving a byte or moving anything aside.
TEST_F(UserManagerTest, ASecondGameOnTheSameFolderKeepsItsProfileInMemory) {
  Util::SavaData("UserInfo", kStored);
  Users().SetGoldNum(400);  // the first game holds the folder from its first load
  const Bytes held = ReadBytes(File());
  // The second content is not a profile. A game that held the folder would move it aside, but this
  // one must leave it where it is.
  for (const Bytes& content : {held, Bytes{1, 2, 3}}) {
    WriteBytes(File(), content);
    // Lives for one pass of the loop. Afterwards Users() gives the first game's manager again.
    engine::World second(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    log_.Clear();
    saves_ = 0;
    UserManager& users = UserManager::Instance();
    // A single call that loads and then asks to save. The two together may report the folder in
    // use just once.
    users.SetGoldNum(999);
    EXPECT_FALSE(users.SavesToFile());
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(ReadBytes(File()), content);
    EXPECT_EQ(ListNames(Folder()), std::vector<std::string>{"UserInfo"});  // bad bytes are not moved aside
    EXPECT_EQ(log_.Count(engine::LogLevel::Error,
                         "the save folder \"" + Folder().string() + "\" is in use by another running game"),
              1u);
  }
  WriteBytes(File(), held);
  Users().SetGoldNum(401);  // the first game saves on
  EXPECT_EQ(OnDisk()->goldNum, 401);
}

TEST_F(UserManagerTest, TheFolderIsFreeAgainOnceItsGameIsGone) {
  {
    // The inner block ends this world, and with it the hold on the folder, within the same
    // process.
    engine::World first(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    UserManager::Instance().SetGoldNum(5);
  }
  engine::World next(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  UserManager::Instance().SetGoldNum(6);
  EXPECT_TRUE(UserManager::Instance().SavesToFile());
  EXPECT_EQ(OnDisk()->goldNum, 6);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error), 0u);
}

// Interrupted saves of the profile leave "UserInfo.tmp.<pid>.<n>" files; the game that takes the
// folder removes them, and only them: a file of that shape under another name is not the save's
// own. A game that does not hold the folder touches none: they may be the holder's save under way.
TEST_F(UserManagerTest, TheGameHoldingTheFolderRemovesTemporaryFilesOfInterruptedSaves) {
  // Two numbers after "UserInfo.tmp." make a name the save's own.
  const std::vector<std::string> stale = {"UserInfo.tmp.123.0", "UserInfo.tmp.4194304.999"};
  // Near misses: a letter for a number, a missing or a third number, and the right ending after
  // another name. The last one belongs to a kept copy and not to the profile.
  const std::vector<std::string> kept = {
      "UserInfo.tmp.x", "UserInfo.tmp.1.", "notes.tmp.txt",     ".tmp.1.2",           "UserInfo.unreadable",
      "notes.tmp.1.1",  "Other.tmp.1.2",   "XUserInfo.tmp.1.2", "UserInfo.tmp.1.2.3", "UserInfo.unreadable.tmp.1.2"};
  Util::SavaData("UserInfo", kStored);
  for (const auto& name : stale) WriteBytes(Folder() / name, Bytes{1});
  for (const auto& name : kept) WriteBytes(Folder() / name, Bytes{2});
  // A folder whose name ends in the same pattern has to stay as well.
  fs::create_directories(Folder() / "Dir.tmp.1.2");
  std::vector<std::string> left = kept;
  left.push_back("UserInfo");
  left.push_back("Dir.tmp.1.2");
  std::sort(left.begin(), left.end());

  {
    engine::World holder(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    // The first access claims the folder and clears the stale files, so the listing below no
    // longer has them.
    UserManager::Instance().UserInfoData();
    std::vector<std::string> all = left;
    all.insert(all.end(), stale.begin(), stale.end());
    std::sort(all.begin(), all.end());
    // The lock is refused even within one process, so two worlds in a test behave like two games.
    SaveFolderLock other(Folder());  // taken after the holder: in use
    ASSERT_EQ(other.state(), SaveFolderLock::State::InUse);
    EXPECT_EQ(Util::RemoveStaleTemporaries(other, "UserInfo"), 0);
    EXPECT_EQ(ListNames(Folder()), left);
    // Puts back what the holder removed, so that the second game has something it must leave
    // alone.
    for (const auto& name : stale) WriteBytes(Folder() / name, Bytes{1});
    engine::World second(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
    UserManager::Instance().UserInfoData();
    EXPECT_EQ(ListNames(Folder()), all);  // not the second game's to remove
  }
  // Drops the lines of the two worlds above, so that the count at the end belongs to the next
  // start.
  log_.Clear();
  engine::World next(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  EXPECT_EQ(UserManager::Instance().UserInfoData(), kStored);
  EXPECT_EQ(ListNames(Folder()), left);
  EXPECT_EQ(log_.Count(engine::LogLevel::Info, "Removed 2 temporary file(s)"), 1u);
}

TEST(UserManagerFolder, AFolderThatCannotBeMadeIsReportedWithTheRealReason) {
  testing::TempDataDir dir;
  const fs::path notAFolder = dir.path() / "file";
  WriteBytes(notAFolder, Bytes{'x'});
  // The data folder is a regular file, so GAMEDATA cannot be made beneath it and the system
  // answers "Not a directory".
  engine::World world(engine::WorldOptions{.assetRoots = {}, .dataDir = notAFolder});
  engine::LogCapture log;
  EXPECT_EQ(UserManager::Instance().UserInfoData(), UserInfoData{});
  const std::string folder = "\"" + notAFolder.string() + "/GAMEDATA\": Not a directory";
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "cannot create the save folder " + folder), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "SavaData(\"UserInfo\"): cannot create the save folder " + folder), 1u);
  // The failure is told twice and no more: a warning about the folder, and an error when the new
  // profile is to be saved.
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Unlike a first access, inspecting neither moves the bad file aside nor saves a new profile, and
// the manager stays unloaded.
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
  // The first call has already loaded the profile it made, so a second one reports Loaded and not
  // Created.
  EXPECT_EQ(Users().InspectLoad(), UserManager::LoadOutcome::Loaded);

  Util::SavaData("UserInfo", kStored);
  // The first manager would keep its live record whatever the file says, so the stored profile
  // needs a new world to be read.
  engine::World restarted(engine::WorldOptions{.assetRoots = {}, .dataDir = dir_.path()});
  EXPECT_EQ(UserManager::Instance().InspectLoad(), UserManager::LoadOutcome::Loaded);
  EXPECT_EQ(UserManager::Instance().UserInfoData(), kStored);
}

// Until it has loaded, the manager does not know what the file holds, and saving could replace the
// player's progress. Both calls therefore refuse, each with its own error.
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
