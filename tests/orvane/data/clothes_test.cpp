// The wardrobe's data: the ClothesInfo record, the catalogue, purchases and what is worn, and the
// file beside the profile with the profile's rules (atomic saves, bad bytes kept aside, a read
// error never taken for a reset, a purchase cut short completed at the next start).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/nrbf.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/temp_assets.h"

namespace Orvane::ClothesTests {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ListNames;
using testing::ReadBytes;
using testing::WriteBytes;

// ---- the record ---------------------------------------------------------------------------

TEST(ClothesInfoData, WhatIsWrittenReadsBackTheSame) {
  // The default record, one with a hat on, and one caught in the middle of a payment from 200 gold
  // to 50. Together they take every member away from its default at least once.
  for (const ClothesInfoData& data :
       {ClothesInfoData{}, ClothesInfoData{.owned = {2001003, 2002001, 4001002}, .hatID = 2002001},
        ClothesInfoData{.owned = {2001002}, .hatID = 0, .paying = true, .payFrom = 200, .payTo = 50}}) {
    std::string error;
    const std::optional<SavedRecord> record = Nrbf::Read(Nrbf::Write(data.ToRecord()), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(ClothesInfoData::FromRecord(*record, error), data) << error;
  }
}

TEST(ClothesInfoData, AnythingButItsOwnLayoutIsRefusedWithTheReason) {
  // Four fixed members come first and the items follow, so with two items members[4] is owned0 and
  // members[5] is owned1. The cases below spoil this record by those positions.
  const SavedRecord good = ClothesInfoData{.owned = {2001002, 2001003}}.ToRecord();
  struct Case {
    const char* what;
    std::function<void(SavedRecord&)> spoil;
    const char* reason;
  };
  // Each row spoils a fresh copy of the good record in one way, and the reason must name that
  // fault. Item names are checked by position: the second item has to be owned1, so owned7 is
  // refused although the name has the right form.
  const Case cases[] = {
      {"another class", [](SavedRecord& r) { r.className = "Orvane.UserInfoData"; }, "class name"},
      {"another library", [](SavedRecord& r) { r.libraryName = "Other"; }, "library name"},
      {"members missing", [](SavedRecord& r) { r.members.resize(3); }, "members"},
      {"members swapped", [](SavedRecord& r) { std::swap(r.members[2], r.members[3]); }, "expected \"payFrom\""},
      {"a flag as an int", [](SavedRecord& r) { r.members[1].value = std::int32_t{1}; }, "wrong primitive type"},
      {"an id as a flag", [](SavedRecord& r) { r.members[5].value = true; }, "wrong primitive type"},
      {"an item misnamed", [](SavedRecord& r) { r.members[5].name = "owned7"; }, "expected \"owned1\""},
      {"an item twice", [](SavedRecord& r) { r.members[5].value = std::int32_t{2001002}; }, "listed twice"},
      {"too many items",
       [](SavedRecord& r) {
         // Two items are there already and this adds kMaxOwned - 1 more, which makes kMaxOwned +
         // 1, one over the limit. The small numbers used as ids differ from each other and from
         // the existing two, so the refusal cannot be for a duplicate.
         for (std::size_t i = 2; i <= ClothesInfoData::kMaxOwned; ++i)
           r.members.push_back({"owned" + std::to_string(i), std::int32_t(static_cast<int>(i))});
       },
       "at most"},
  };
  for (const Case& c : cases) {
    SavedRecord r = good;
    c.spoil(r);
    std::string error;
    EXPECT_FALSE(ClothesInfoData::FromRecord(r, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// ---- the manager ---------------------------------------------------------------------------

class ClothesManagerTest : public ::testing::Test {
 protected:
  ClothesManagerTest() { Start(); }
  // A test may end early with a fault hook still set; it is taken out here, before the World goes.
  ~ClothesManagerTest() override { Util::SetReadFaultHookForTesting({}); }

  /// The game starting (again) on the same data folder.
  void Start() {
    // The old World is destroyed before the new one is built, so nothing it held in memory can
    // pass for something read from disk. Catalogue references obtained earlier are dead after
    // this. roots_ is read on the next line, so a test that changes it must call Start() again.
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = roots_, .dataDir = dir_.path()});
  }

  fs::path Folder() const { return dir_.path() / "GAMEDATA"; }
  fs::path File() const { return Folder() / "ClothesInfo"; }
  // The managers are asked for at each call and no reference to them is kept, because Start()
  // replaces the World underneath.
  UserManager& Users() { return UserManager::Instance(); }
  ClothesManager& Clothes() { return ClothesManager::Instance(); }
  // Refers into the catalogue of the current World; a test that restarts the game has to copy the
  // item first. An index past the end throws and fails the test.
  const ClothesItem& Item(ClothesKind kind, std::size_t i) { return Clothes().Catalogue(kind).at(i); }

  // Writes the bytes past the manager, so it takes effect only if done before the manager loads
  // the file. Tests call it ahead of Start().
  void StoreClothes(const ClothesInfoData& data) { WriteBytes(File(), Nrbf::Write(data.ToRecord())); }
  // Goes through Util and therefore needs a World to be open, the one from before the restart. The
  // other profile members keep their defaults.
  void StoreGold(int gold) {
    UserInfoData profile;
    profile.goldNum = gold;
    Util::SavaData("UserInfo", profile);
  }
  // Reads the file afresh, without asking the manager, so what is saved can be told apart from
  // what is merely in memory. The result is empty both when there is no file and when its record
  // is refused.
  std::optional<ClothesInfoData> ClothesOnDisk() {
    std::optional<ClothesInfoData> out;
    std::string error;
    Util::ReadRecord(
        "ClothesInfo",
        [&](const SavedRecord& r, std::string& why) {
          out = ClothesInfoData::FromRecord(r, why);
          return out.has_value();
        },
        error);
    return out;
  }
  // Throws when there is no readable profile, so a lost file fails the test and is not mistaken
  // for 0 gold.
  int GoldOnDisk() { return Util::ReadData<UserInfoData>("UserInfo").value().goldNum; }

  // These members are all in place before the constructor body calls Start(), so the first World
  // already finds its roots, its directory and a running log capture.
  std::vector<fs::path> roots_{ORVANE_ASSETS};
  testing::TempDataDir dir_;
  std::unique_ptr<engine::World> world_;
  engine::LogCapture log_;
};

TEST_F(ClothesManagerTest, TheShippedPagesSellFiveCharactersAndMoreWithTheFirstOfEachPageFree) {
  const std::vector<ClothesItem>& roles = Clothes().Catalogue(ClothesKind::Role);
  ASSERT_GE(roles.size(), 6u) << "the one from the start and at least five to buy";
  // The first item of a page is what a new profile wears, so its id has to agree with the default
  // in UserInfoData.
  EXPECT_EQ(roles[0].id, UserInfoData{}.roleID);
  EXPECT_EQ(Clothes().Catalogue(ClothesKind::Hat).at(0).id, 0) << "no hat";
  EXPECT_EQ(Clothes().Catalogue(ClothesKind::Boss).at(0).id, UserInfoData{}.bossID);
  for (ClothesKind kind : kClothesKinds) {
    const std::vector<ClothesItem>& items = Clothes().Catalogue(kind);
    ASSERT_FALSE(items.empty()) << ClothesManager::PageName(kind);
    EXPECT_EQ(items[0].price, 0) << ClothesManager::PageName(kind);
    // Starts at 1 because the first item is the free one; anything else at price 0 would count as
    // owned without being bought.
    for (std::size_t i = 1; i < items.size(); ++i) {
      EXPECT_GT(items[i].price, 0) << items[i].name;
      EXPECT_FALSE(items[i].name.empty()) << items[i].id;
    }
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ClothesManagerTest, EntriesThatCannotBeSoldAreLeftOutWithOneErrorLineEach) {
  testsupport::TempAssets overlay;
  // Of eight entries only A and H can be sold. The others have an id that is not a number, an id
  // of 0, a negative id, an id without a template, an id already used by A, and a negative price,
  // which gives the six errors expected below.
  overlay.Write("Config/Clothes/Role.asset", R"({"previewPose": "idle", "_DataList": [
      {"id": "2001001", "name": "A", "price": 0},
      {"id": "20010x2", "name": "B", "price": 10},
      {"id": "0", "name": "C", "price": 10},
      {"id": "-2001002", "name": "D", "price": 10},
      {"id": "2009999", "name": "E", "price": 10},
      {"id": "2001001", "name": "F", "price": 10},
      {"id": "2001003", "name": "G", "price": -1},
      {"id": "2001004", "name": "H", "price": 20}]})");
  // The overlay comes first, so its Role page is used in place of the shipped one, while the
  // templates still come from the shipped assets.
  roots_ = {overlay.root(), ORVANE_ASSETS};
  Start();
  std::vector<std::string> names;
  for (const ClothesItem& item : Clothes().Catalogue(ClothesKind::Role)) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "H"}));
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "it is not on sale"), 6u);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "has no template Prefabs/RoleSpine/2009999"), 1u);
  EXPECT_EQ(Clothes().PreviewPose(ClothesKind::Role), "idle");
  // Reading the page again would log the same six errors again, so an empty log after the second
  // call shows that the first result was kept.
  log_.Clear();
  Clothes().Catalogue(ClothesKind::Role);
  EXPECT_TRUE(log_.Lines().empty()) << "read once";
}

TEST_F(ClothesManagerTest, AMissingPageSellsNothingAndSaysSo) {
  roots_ = {ORVANE_FIXTURES "/game"};  // a play field without a wardrobe
  Start();
  EXPECT_TRUE(Clothes().Catalogue(ClothesKind::Hat).empty());
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "Config/Clothes/Hat is missing or malformed"), 1u);
}

TEST_F(ClothesManagerTest, APurchaseTakesThePriceOnceOwnsTheItemForGoodAndPutsItOn) {
  // A copy, because each case restarts the game and the catalogue goes with the old World.
  const ClothesItem rosa = Item(ClothesKind::Role, 1);
  struct Case {
    const char* what;
    int gold;
    ClothesManager::BuyResult result;
  };
  const Case cases[] = {
      {"more than enough", rosa.price + 40, ClothesManager::BuyResult::Bought},
      {"just enough", rosa.price, ClothesManager::BuyResult::Bought},
      {"one short", rosa.price - 1, ClothesManager::BuyResult::TooLittleGold},
      {"none", 0, ClothesManager::BuyResult::TooLittleGold},
      {"in debt", -5, ClothesManager::BuyResult::TooLittleGold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with no wardrobe file and a profile holding just the given gold. The
    // restart then makes the managers load these files and drop what the previous case left in
    // memory.
    fs::remove_all(Folder());
    StoreGold(c.gold);
    Start();
    const bool bought = c.result == ClothesManager::BuyResult::Bought;
    EXPECT_EQ(Clothes().Buy(rosa), c.result);
    // The second tap must not charge again: with 40 more than the price, 40 is left after both. A
    // refused purchase is refused the same way twice, and the gold stays as it was.
    EXPECT_EQ(Clothes().Buy(rosa), bought ? ClothesManager::BuyResult::Owned : c.result) << "a second tap";
    const int gold = bought ? c.gold - rosa.price : c.gold;
    EXPECT_EQ(Users().GoldNum(), gold);
    EXPECT_EQ(GoldOnDisk(), gold);
    EXPECT_EQ(Clothes().Owns(rosa), bought);
    EXPECT_EQ(Users().RoleID(), bought ? rosa.id : UserInfoData{}.roleID);
    const std::optional<ClothesInfoData> disk = ClothesOnDisk();
    EXPECT_EQ(disk.has_value(), bought) << "nothing is written for nothing bought";
    if (disk) {
      EXPECT_EQ(disk->owned, std::vector<int>{rosa.id});
      EXPECT_FALSE(disk->paying);
    }
    // What was checked so far could come from memory; after a restart it has to come from the
    // files.
    Start();
    EXPECT_EQ(Clothes().Owns(rosa), bought) << "after a restart";
    EXPECT_EQ(Users().RoleID(), bought ? rosa.id : UserInfoData{}.roleID);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ClothesManagerTest, WhatIsFreeIsOwnedAndNothingIsPaidForIt) {
  StoreGold(5);
  Start();
  for (ClothesKind kind : kClothesKinds) {
    const ClothesItem& free = Item(kind, 0);
    // Ownership here follows from the price of 0 and not from the list of owned items, which is
    // why the wardrobe file is still absent at the end.
    EXPECT_TRUE(Clothes().Owns(free));
    EXPECT_EQ(Clothes().Buy(free), ClothesManager::BuyResult::Owned);
  }
  EXPECT_EQ(Users().GoldNum(), 5);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(ClothesManagerTest, PuttingOnAsksForOwnershipAndSavesAtOnce) {
  StoreGold(10000);
  Start();
  // Copies: the catalogue is the World's, and the game starts again below.
  const ClothesItem hat = Item(ClothesKind::Hat, 2);
  const ClothesItem boss = Item(ClothesKind::Boss, 1);
  const ClothesItem role = Item(ClothesKind::Role, 3);
  for (const ClothesItem* item : {&hat, &boss, &role}) {
    SCOPED_TRACE(item->name);
    // A refused PutOn must also leave what is worn unchanged, which the next line checks.
    EXPECT_FALSE(Clothes().PutOn(*item)) << "not owned";
    EXPECT_NE(Clothes().Worn(item->kind), item->id);
  }
  for (const ClothesItem* item : {&hat, &boss, &role})
    ASSERT_EQ(Clothes().Buy(*item), ClothesManager::BuyResult::Bought);
  // Nothing has called PutOn successfully yet, so these are worn because buying puts an item on.
  EXPECT_EQ(Clothes().Worn(ClothesKind::Hat), hat.id);
  EXPECT_EQ(Users().BossID(), boss.id);
  EXPECT_EQ(Users().RoleID(), role.id);

  // The free ones back on, each saved at once.
  for (ClothesKind kind : kClothesKinds) ASSERT_TRUE(Clothes().PutOn(Item(kind, 0)));
  // The hat is stored in the wardrobe's own file, the boss and the character in the profile, so
  // both files have to be read to see the three changes.
  EXPECT_EQ(ClothesOnDisk()->hatID, 0);
  EXPECT_EQ(Util::ReadData<UserInfoData>("UserInfo")->bossID, UserInfoData{}.bossID);
  EXPECT_EQ(Util::ReadData<UserInfoData>("UserInfo")->roleID, UserInfoData{}.roleID);
  ASSERT_TRUE(Clothes().PutOn(hat));
  Start();
  EXPECT_EQ(Clothes().Worn(ClothesKind::Hat), hat.id);
  EXPECT_EQ(Clothes().Data().owned, (std::vector<int>{hat.id, boss.id, role.id})) << "in the order bought";
  // Taking items off and on again costs nothing: each price has left the gold once.
  EXPECT_EQ(Users().GoldNum(), 10000 - hat.price - boss.price - role.price);
}

// A file that cannot be taken as a wardrobe: bad bytes are kept aside and the wardrobe starts
// again; a file that cannot be read at all is never taken for an empty wardrobe.
TEST_F(ClothesManagerTest, AnUnreadableFileIsKeptAsideOrLeftBeNeverTakenForNothingBought) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> make;
    bool keptAside;  // else left as it is, and nothing is sold
  };
  const Case cases[] = {
      {"bad bytes", [](const fs::path& f) { WriteBytes(f, {0, 1, 2, 3, 4}); }, true},
      {"a profile in its place", [](const fs::path& f) { WriteBytes(f, Nrbf::Write(ToRecord(UserInfoData{}))); }, true},
      {"an I/O error",
       [](const fs::path& f) {
         WriteBytes(f, Nrbf::Write(ClothesInfoData{.owned = {2001002}}.ToRecord()));
         // The path is captured by copy because the hook runs after this function has returned and
         // its argument is gone. Comparing it confines the fault to the wardrobe, so the profile
         // still loads normally.
         Util::SetReadFaultHookForTesting(
             [f](Util::ReadStep step, const fs::path& p) { return step == Util::ReadStep::Read && p == f ? EIO : 0; });
       },
       false},
      {"a folder in its place", [](const fs::path& f) { fs::create_directories(f); }, false},
      {"a link in its place",
       [](const fs::path& f) {
         // The link leads to a perfectly valid wardrobe, so the refusal is due to the link and not
         // to the content behind it.
         WriteBytes(f.parent_path() / "elsewhere", Nrbf::Write(ClothesInfoData{.owned = {2001002}}.ToRecord()));
         fs::create_symlink("elsewhere", f);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    StoreGold(1000);
    c.make(File());
    // Does not follow links, so the link in the last case is seen as a link and not as the regular
    // file it leads to. Bytes are then taken for a regular file alone.
    const fs::file_type typeBefore = fs::symlink_status(File()).type();
    const Bytes before = typeBefore == fs::file_type::regular ? ReadBytes(File()) : Bytes{};
    Start();
    // The wardrobe is loaded by the first call to Data() and not by Start(), so clearing the log
    // here still leaves its error to be counted.
    log_.Clear();
    // Both outcomes show an empty wardrobe in memory; what tells them apart is CanSell(). Selling
    // on top of a file that could not be read would replace purchases the player may still have
    // there.
    EXPECT_TRUE(Clothes().Data().owned.empty());
    EXPECT_EQ(log_.Count(engine::LogLevel::Error, "The wardrobe"), 1u);
    const ClothesItem& rosa = Item(ClothesKind::Role, 1);
    if (c.keptAside) {
      EXPECT_EQ(ReadBytes(Folder() / "ClothesInfo.unreadable"), before);
      EXPECT_TRUE(Clothes().CanSell());
      EXPECT_EQ(Clothes().Buy(rosa), ClothesManager::BuyResult::Bought);
      EXPECT_EQ(ClothesOnDisk()->owned, std::vector<int>{rosa.id});
    } else {
      EXPECT_FALSE(Clothes().CanSell());
      EXPECT_EQ(Clothes().Buy(rosa), ClothesManager::BuyResult::CannotSave);
      EXPECT_EQ(Users().GoldNum(), 1000);
      EXPECT_EQ(GoldOnDisk(), 1000);
      EXPECT_EQ(fs::symlink_status(File()).type(), typeBefore);
      if (typeBefore == fs::file_type::regular) {
        EXPECT_EQ(ReadBytes(File()), before);
      }
      EXPECT_FALSE(fs::exists(Folder() / "ClothesInfo.unreadable"));
    }
    // The next case uses the same path and would otherwise meet this case's fault.
    Util::SetReadFaultHookForTesting({});
  }
}

TEST_F(ClothesManagerTest, ASaveThatFailsSellsNothing) {
  StoreGold(1000);
  Start();
  ASSERT_TRUE(Clothes().CanSell());
  // Done after CanSell(), when the wardrobe has been loaded as sound, so the trouble first appears
  // at the save inside Buy.
  fs::create_directories(File());  // the wardrobe cannot be replaced any more
  const ClothesItem& rosa = Item(ClothesKind::Role, 1);
  // The wardrobe is saved before any gold is touched. When that save fails, the purchase stops
  // with the gold, the ownership and the worn character as they were, in memory and on disk.
  EXPECT_EQ(Clothes().Buy(rosa), ClothesManager::BuyResult::CannotSave);
  EXPECT_FALSE(Clothes().Owns(rosa));
  EXPECT_EQ(Users().GoldNum(), 1000);
  EXPECT_EQ(GoldOnDisk(), 1000);
  EXPECT_EQ(Users().RoleID(), UserInfoData{}.roleID);
  EXPECT_EQ(log_.Count(engine::LogLevel::Error, "SavaData(\"ClothesInfo\")"), 1u);
}

TEST_F(ClothesManagerTest, AProfileKeptInMemoryKeepsTheWardrobeInMemoryToo) {
  StoreGold(500);
  StoreClothes({.owned = {2001003}});
  const Bytes clothesBefore = ReadBytes(File());
  const Bytes profileBefore = ReadBytes(Folder() / "UserInfo");
  // Fails the opening of the profile and nothing else; the wardrobe file can still be read.
  Util::SetReadFaultHookForTesting([](Util::ReadStep step, const fs::path& p) {
    return step == Util::ReadStep::Open && p.filename() == "UserInfo" ? EIO : 0;
  });
  Start();
  // Makes the profile load while the fault is set, so that it is already known to live in memory
  // alone when the wardrobe is asked whether it can sell.
  Users().UserInfoData();
  EXPECT_FALSE(Users().SavesToFile());
  EXPECT_TRUE(Clothes().CanSell()) << "both in memory: what is sold is as lost as the gold it cost";
  EXPECT_EQ(Clothes().Data().owned, std::vector<int>{2001003}) << "read, never written";
  // The 500 on disk could not be read, so the gold for the purchase has to be given in memory.
  Users().SetGoldNum(500);
  EXPECT_EQ(Clothes().Buy(Item(ClothesKind::Role, 1)), ClothesManager::BuyResult::Bought);
  EXPECT_EQ(ReadBytes(File()), clothesBefore);
  EXPECT_EQ(ReadBytes(Folder() / "UserInfo"), profileBefore);
}

// A purchase writes the wardrobe (owned, "paying"), then the profile's gold, then the wardrobe
// (paid). Found "paying" at the start, the gold is taken if the profile still has it.
TEST_F(ClothesManagerTest, APurchaseCutShortIsCompletedAtTheNextStartAndPaidOnce) {
  struct Case {
    const char* what;
    int goldOnDisk;
    int goldAfter;
    std::size_t warnings;
  };
  // The record says the gold should go from 300 to 150. At 300 the price is still due and is
  // taken, with a warning; at 150 it has already gone, so nothing is said. At 70 the gold fits
  // neither number, so it is left alone and a warning is logged.
  const Case cases[] = {
      {"the gold still there", 300, 150, 1},
      {"the gold already taken", 150, 150, 0},
      {"the profile changed since", 70, 70, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    StoreGold(c.goldOnDisk);
    StoreClothes({.owned = {2001002}, .paying = true, .payFrom = 300, .payTo = 150});
    Start();
    log_.Clear();
    EXPECT_EQ(Clothes().Data().owned, std::vector<int>{2001002});
    EXPECT_EQ(Users().GoldNum(), c.goldAfter);
    EXPECT_EQ(GoldOnDisk(), c.goldAfter);
    // Settling must clear the mark on disk too, or the next start would look into the same
    // purchase again.
    EXPECT_FALSE(ClothesOnDisk()->paying);
    EXPECT_EQ(log_.Count(engine::LogLevel::Warning, "purchase"), c.warnings);
    Start();
    EXPECT_EQ(Users().GoldNum(), c.goldAfter) << "settled once";
  }
}

TEST_F(ClothesManagerTest, TemporaryFilesOfInterruptedSavesAreRemovedAtTheStart) {
  // The name has the form of a temporary file of the wardrobe and is removed. The .old file beside
  // it shares the prefix but is not one, so it has to stay.
  WriteBytes(Folder() / "ClothesInfo.tmp.12345.0", {1, 2, 3});
  WriteBytes(Folder() / "ClothesInfo.old", {1, 2, 3});
  Start();
  Clothes().Data();
  // UserInfo is listed although this test writes none: loading the wardrobe brings in the profile,
  // which is created when missing.
  EXPECT_EQ(ListNames(Folder()), (std::vector<std::string>{"ClothesInfo.old", "UserInfo"}));
}

TEST_F(ClothesManagerTest, AReplayPlaysOnTheWardrobeItCarriesAndTouchesNoFile) {
  // The file holds another item than the recorded wardrobe below, so the test can tell which of
  // the two was loaded.
  StoreClothes({.owned = {2001004}});
  const Bytes before = ReadBytes(File());
  world_.reset();
  world_ = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = roots_, .dataDir = dir_.path()});
  UserInfoData start;
  start.goldNum = 1000;
  // The recorded bytes have to be in place before the first call to Data(), since that is when the
  // managers choose between them and the files.
  world_->System<StartingProfile>().bytes = Nrbf::Write(ToRecord(start));
  world_->System<StartingClothes>().bytes =
      Nrbf::Write(ClothesInfoData{.owned = {2001002}, .hatID = 2002001}.ToRecord());
  EXPECT_EQ(Clothes().Data(), (ClothesInfoData{.owned = {2001002}, .hatID = 2002001}));
  EXPECT_EQ(Clothes().Buy(Item(ClothesKind::Role, 2)), ClothesManager::BuyResult::Bought);
  EXPECT_EQ(ReadBytes(File()), before);
  // No UserInfo has appeared either, so the purchase changed the recorded profile in memory
  // without saving it.
  EXPECT_EQ(ListNames(Folder()), std::vector<std::string>{"ClothesInfo"});

  // Without a recorded wardrobe: nothing bought.
  world_.reset();
  world_ = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = roots_, .dataDir = dir_.path()});
  world_->System<StartingProfile>().bytes = Nrbf::Write(ToRecord(start));
  // The wardrobe file still lists an item, yet it is not used as a fallback: a recorded profile
  // alone is enough to keep the player's files out of it.
  EXPECT_TRUE(Clothes().Data().owned.empty());
}

}  // namespace
}  // namespace Orvane::ClothesTests
