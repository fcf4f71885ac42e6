/*
 * Checks how JSON config assets become barrier, level, move, UI and clothes records, and what a
 * caller gets when an asset is missing, faulty or carries unknown fields. The load tests go
 * through ResManager::Instance() while an engine::World over chosen asset roots is alive, so the
 * World is built before the manager is asked for anything. Two routes must agree: one parses a
 * JSON document, the other reads the text directly and gives up where the document has to decide.
 * Blanks appended to a file push it over kKeepUnusedBytes, which brings in the second route. Log
 * lines are part of the expected behaviour, so engine::LogCapture counts them next to the loaded
 * values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/barrier_data.h"
#include "orvane/data/clothes_config.h"
#include "orvane/data/level_config.h"
#include "orvane/data/move_config.h"
#include "orvane/data/ui_config.h"
#include "tests/support/temp_assets.h"

namespace {
using namespace Orvane;
namespace fs = std::filesystem;

const fs::path kBase = fs::path(ORVANE_FIXTURES) / "config" / "base";
const fs::path kOverlay = fs::path(ORVANE_FIXTURES) / "config" / "overlay";
const fs::path kHostile = fs::path(ORVANE_FIXTURES) / "hostile";

// A file that can't be opened gives an empty string, not an error. Callers notice later, since
// nlohmann::json::parse throws on empty input.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `json` with blanks after it, past the text the store keeps of files nobody holds.
std::string Padded(std::string json) {
  // Trailing blanks are legal JSON whitespace, so the value stays the same. Any non-empty text
  // ends up longer than kKeepUnusedBytes, because the full limit is added on top of its own
  // length.
  json.append(engine::Resources::kKeepUnusedBytes, ' ');
  return json;
}

// isATK is the one field whose default isn't zero or false. A reader that zero-fills a barrier
// would therefore fail here.
void ExpectDefaultBarrier(const BarrierData& d) {
  EXPECT_EQ(d.id, 0);
  EXPECT_EQ(d.positionX, 0);
  EXPECT_TRUE(d.isATK);
  EXPECT_FALSE(d.isOffice);
  EXPECT_EQ(d.barrierShowPosX, 0);
  EXPECT_EQ(d.offiecid, 0);
  EXPECT_FALSE(d.isChangeSpeed);
  EXPECT_EQ(d.changeSpeed, 0);
}

// Every argument differs from its default and from its neighbours, so a swapped field shows.
void ExpectDistinctBarrier(const BarrierData& d) {
  // The fractions 12.5, 3.25 and 1.5 are exact in binary, so plain equality is enough. The two ids
  // differ by one, which shows up a mix-up of id and offiecid.
  EXPECT_EQ(d.id, 1001);
  EXPECT_EQ(d.positionX, 12.5f);
  EXPECT_FALSE(d.isATK);
  EXPECT_TRUE(d.isOffice);
  EXPECT_EQ(d.barrierShowPosX, 3.25f);
  EXPECT_EQ(d.offiecid, 1002);
  EXPECT_TRUE(d.isChangeSpeed);
  EXPECT_EQ(d.changeSpeed, 1.5f);
}

// The pointer constructor accepts null and then behaves like the default constructor.
TEST(BarrierData, DefaultAndCopyFromNoSourceHoldTheDefaults) {
  ExpectDefaultBarrier(BarrierData());
  ExpectDefaultBarrier(BarrierData(nullptr));
}

TEST(BarrierData, FullConstructorStoresEachArgumentAndCopyReproducesThem) {
  const BarrierData full(1001, 12.5f, false, true, 3.25f, 1002, true, 1.5f);
  ExpectDistinctBarrier(full);
  ExpectDistinctBarrier(BarrierData(&full));
}

// These defaults are what a move asset gets for the fields it leaves out; the Hills asset below
// relies on both flags starting as true.
TEST(MoveConfig, FreshConfigFollowsAndRandomises) {
  const MoveConfig c;
  EXPECT_TRUE(c.isFollow);
  EXPECT_TRUE(c.isRandom);
  EXPECT_EQ(c.speed, 0);
  EXPECT_EQ(c.moveX, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(c.randomY, (engine::Vec2{0, 0}));
}

// The padding counts digits and not characters, so -7 becomes -00007 with the sign in front of
// five digits, while 123456 keeps all six. The way back accepts just the spelling that
// LevelConfigKey would produce: 0007 is too short, 000007 has a zero too many, and 99999999999
// doesn't fit an int.
TEST(LevelConfigKey, PadsToFiveDigitsAndNeverCuts) {
  const struct {
    int level;
    const char* key;
  } cases[] = {
      {7, "Config/Level/00007"},     {12, "Config/Level/00012"},        {0, "Config/Level/00000"},
      {99999, "Config/Level/99999"}, {123456, "Config/Level/123456"},   {INT_MAX, "Config/Level/2147483647"},
      {-7, "Config/Level/-00007"},   {-123456, "Config/Level/-123456"}, {INT_MIN, "Config/Level/-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelConfigKey(c.level), c.key) << c.level;
    EXPECT_EQ(LevelOfConfigKey(c.key), c.level) << c.key;  // and back
  }
  // Keys that no level has: another folder, a level's number written otherwise, not a number.
  for (const char* key : {"Config/Move/00007", "Config/Level/0007", "Config/Level/000007", "Config/Level/7.5",
                          "Config/Level/+00007", "Config/Level/x", "Config/Level/", "Config/Level/99999999999"})
    EXPECT_EQ(LevelOfConfigKey(key), std::nullopt) << key;
}

/// A World over the fixture roots, with its ResManager.
class ConfigLoad : public testing::Test {
 protected:
  // TEST_F needs a default constructor, which the default argument supplies; a derived fixture
  // passes its own roots instead. Their order matters, since an earlier root wins over a later
  // one.
  explicit ConfigLoad(std::vector<fs::path> roots = {kBase})
      : world_(engine::WorldOptions{.assetRoots = std::move(roots)}) {}
  ResManager& res() { return ResManager::Instance(); }

  // GoogleTest builds a new fixture object for each test, so each test starts with its own World
  // and its own asset store.
  engine::World world_;
};

TEST_F(ConfigLoad, LevelReadsEveryField) {
  // The capture starts before the load, so the empty log at the end also proves that the asset has
  // no field the reader doesn't know.
  engine::LogCapture log;
  auto level = res().LoadConfig<LevelConfig>(LevelConfigKey(1));
  ASSERT_TRUE(level);
  // The size check has to be an ASSERT: it leaves the test before the indexing below could run
  // past the end of a shorter list.
  ASSERT_EQ(level->barrierList.size(), 2u);
  EXPECT_EQ(level->barrierList[0], BarrierData(1001, 12.5f, true, false, 0, 0, false, 0));
  EXPECT_EQ(level->barrierList[1], BarrierData(1004, 20, false, true, 4.5f, 1001, true, 0.5f));
  EXPECT_EQ(level->goldPosXList, (std::vector<float>{3, 4.25f, 18}));
  EXPECT_EQ(level->endPositionX, 60);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConfigLoad, MissingFieldsTakeTheirDefaults) {
  auto level = res().LoadConfig<LevelConfig>(LevelConfigKey(2));
  ASSERT_TRUE(level);
  ASSERT_EQ(level->barrierList.size(), 2u);
  // isATK is true here because the default applies. The next barrier expects false, which differs
  // from the default and so has to come from the asset.
  EXPECT_EQ(level->barrierList[0], BarrierData(1002, 0, true, false, 0, 0, false, 0));
  EXPECT_EQ(level->barrierList[1], BarrierData(0, 8, false, false, 0, 0, false, 0));
  EXPECT_TRUE(level->goldPosXList.empty());
  EXPECT_EQ(level->endPositionX, 0);

  // A level without barriers is still a valid record with an empty list, not a failed load.
  auto noBarriers = res().LoadConfig<LevelConfig>(LevelConfigKey(3));
  ASSERT_TRUE(noBarriers);
  EXPECT_TRUE(noBarriers->barrierList.empty());
  EXPECT_EQ(noBarriers->endPositionX, 30);

  auto hills = res().LoadConfig<MoveConfig>("Config/Move/Hills");
  ASSERT_TRUE(hills);
  EXPECT_EQ(hills->speed, 0.25f);
  EXPECT_TRUE(hills->isFollow);
  EXPECT_TRUE(hills->isRandom);
  EXPECT_EQ(hills->moveX, (engine::Vec3{0, 0, 0}));

  auto plain = res().LoadConfig<UIConfig>("Config/UI/Plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->type, PanelType::Layer);
  EXPECT_EQ(plain->panelName, "");
}

// Each value expected here differs from the default of a fresh MoveConfig, so none of the checks
// can pass on a field that was skipped.
TEST_F(ConfigLoad, MoveConfigReadsVectorsAsListsOrMembers) {
  auto clouds = res().LoadConfig<MoveConfig>("Config/Move/Clouds");
  ASSERT_TRUE(clouds);
  EXPECT_EQ(clouds->speed, 1.5f);
  EXPECT_FALSE(clouds->isFollow);
  EXPECT_FALSE(clouds->isRandom);
  EXPECT_EQ(clouds->moveX, (engine::Vec3{10, 0, -10}));
  EXPECT_EQ(clouds->randomY, (engine::Vec2{2, -1}));
}

TEST_F(ConfigLoad, PanelTypeByValueOrByName) {
  // Layer is also the type of a panel that names none, as the Plain asset shows, so the Pop, Title
  // and Mask rows are the ones that prove the field is read.
  const struct {
    const char* path;
    const char* panelName;
    PanelType type;
  } cases[] = {
      {"Config/UI/MainPanel", "MainPanel", PanelType::Layer},
      {"Config/UI/RevivePanel", "RevivePanel", PanelType::Pop},
      {"Config/UI/TopBar", "TopBar", PanelType::Title},
      {"Config/UI/Shade", "Shade", PanelType::Mask},
  };
  for (const auto& c : cases) {
    auto config = res().LoadConfig<UIConfig>(c.path);
    ASSERT_TRUE(config) << c.path;
    EXPECT_EQ(config->panelName, c.panelName);
    EXPECT_EQ(config->type, c.type) << c.path;
  }
}

TEST_F(ConfigLoad, ClothesListKeepsOrder) {
  auto clothes = res().LoadConfig<ClothesConfig>("Config/Clothes/Clothes");
  ASSERT_TRUE(clothes);
  ASSERT_EQ(clothes->_DataList.size(), 2u);
  // "hat" before "coat" is not alphabetical, so sorting the list would fail the test.
  EXPECT_EQ(clothes->_DataList[0].id, "hat");
  EXPECT_EQ(clothes->_DataList[1].id, "coat");
}

// A missing asset, or an empty path, is an ordinary outcome: the caller gets null and nothing is
// logged. Faulty content also gives null, but with an error line, so the log is what tells the two
// apart.
TEST_F(ConfigLoad, MissingAssetIsNothingWithoutALogLine) {
  engine::LogCapture log;
  EXPECT_FALSE(res().LoadConfig<LevelConfig>(LevelConfigKey(999)));
  EXPECT_FALSE(res().LoadConfig<UIConfig>(""));
  EXPECT_TRUE(log.Lines().empty());
}

class ConfigLoadOverlay : public ConfigLoad {
 protected:
  ConfigLoadOverlay() : ConfigLoad({kOverlay, kBase}) {}
};

// Replacement works on the whole file, without merging. Level 1 has two barriers and ends at 60 in
// the base root, but here has one barrier and ends at 15. Level 3 still ends at 30, as in the base
// root.
TEST_F(ConfigLoadOverlay, EarlierRootReplacesOneLevelAndTheRestComeFromLater) {
  auto overridden = res().LoadConfig<LevelConfig>(LevelConfigKey(1));
  ASSERT_TRUE(overridden);
  ASSERT_EQ(overridden->barrierList.size(), 1u);
  EXPECT_EQ(overridden->barrierList[0].id, 2001);
  EXPECT_EQ(overridden->endPositionX, 15);

  auto untouched = res().LoadConfig<LevelConfig>(LevelConfigKey(3));
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->endPositionX, 30);
}

/// Bad content, one asset per case, written to a throw-away root.
struct BadAsset {
  // Shown in the trace of a failing case; it plays no part in the check itself.
  const char* what;
  const char* path;  // resource path; the file is path + ".asset"
  std::string json;
  const char* field;  // JSON path the error must name
  // Hides the record type behind one signature, so a single table can hold cases for several
  // config types.
  std::function<bool(ResManager&, const char*)> loads;
};

// Reduces a load to whether it gave a record. The result is dropped at once, so no case holds on
// to its asset between loads.
template <class T>
std::function<bool(ResManager&, const char*)> As() {
  return [](ResManager& r, const char* path) { return r.LoadConfig<T>(path) != nullptr; };
}

TEST(ConfigLoadBad, WrongFieldIsOneErrorNamingFileAndPathAndLoadsNothing) {
  // The paths must be unique, because all files are written before the first load and a repeated
  // path would overwrite an earlier case. The numeric rows sit outside what the field can hold:
  // 3000000000 is above the 32-bit maximum of 2147483647, and 1e39 is above the largest float,
  // about 3.4e38. A type of 1.0 is refused although it equals a whole number.
  const BadAsset cases[] = {
      {"string position", "Config/Level/00001", R"({"barrierList":[{"id":1},{"id":2},{"id":3,"positionX":"far"}]})",
       "/barrierList/2/positionX", As<LevelConfig>()},
      {"fractional id", "Config/Level/00002", R"({"barrierList":[{"id":1.5}]})", "/barrierList/0/id",
       As<LevelConfig>()},
      {"id beyond 32 bits", "Config/Level/00003", R"({"barrierList":[{"id":3000000000}]})", "/barrierList/0/id",
       As<LevelConfig>()},
      {"id below 32 bits", "Config/Level/00004", R"({"barrierList":[{"id":-3000000000}]})", "/barrierList/0/id",
       As<LevelConfig>()},
      {"number as bool", "Config/Level/00005", R"({"barrierList":[{"isATK":1}]})", "/barrierList/0/isATK",
       As<LevelConfig>()},
      {"barrier not an object", "Config/Level/00006", R"({"barrierList":[{"id":1},7]})", "/barrierList/1",
       As<LevelConfig>()},
      {"barrier list an object", "Config/Level/00007", R"({"barrierList":{"id":1}})", "/barrierList",
       As<LevelConfig>()},
      {"gold not a number", "Config/Level/00008", R"({"goldPosXList":[1,"x"]})", "/goldPosXList/1", As<LevelConfig>()},
      {"gold list a number", "Config/Level/00009", R"({"goldPosXList":5})", "/goldPosXList", As<LevelConfig>()},
      {"end beyond float", "Config/Level/00010", R"({"endPositionX":1e39})", "/endPositionX", As<LevelConfig>()},
      {"end null", "Config/Level/00011", R"({"endPositionX":null})", "/endPositionX", As<LevelConfig>()},
      {"position 1e300", "Config/Level/00012", ReadText(kHostile / "Config/Level/00001.asset"),
       "/barrierList/0/positionX", As<LevelConfig>()},
      {"gold not finite", "Config/Level/00013", R"({"goldPosXList":[1,-1e300]})", "/goldPosXList/1", As<LevelConfig>()},
      {"moveX two numbers", "Config/Move/A", R"({"moveX":[1,2]})", "/moveX", As<MoveConfig>()},
      {"randomY text", "Config/Move/B", R"({"randomY":[1,"a"]})", "/randomY/1", As<MoveConfig>()},
      {"moveX member text", "Config/Move/C", R"({"moveX":{"x":1,"z":"a"}})", "/moveX/z", As<MoveConfig>()},
      {"speed as text", "Config/Move/D", R"({"speed":"fast"})", "/speed", As<MoveConfig>()},
      {"type out of range", "Config/UI/A", R"({"type":7})", "/type", As<UIConfig>()},
      {"type unknown name", "Config/UI/B", R"({"type":"Popup"})", "/type", As<UIConfig>()},
      {"type fractional", "Config/UI/C", R"({"type":1.0})", "/type", As<UIConfig>()},
      {"panel name a number", "Config/UI/D", R"({"panelName":3})", "/panelName", As<UIConfig>()},
      {"clothes id a number", "Config/Clothes/A", R"({"_DataList":[{"id":5}]})", "/_DataList/0/id",
       As<ClothesConfig>()},
  };
  // As written, and padded past what the store keeps of unused files: a file that long is read
  // straight from its text, which gives up on every fault here, and the fault is reported from
  // the document just the same.
  for (const bool padded : {false, true}) {
    // Each pass gets its own folder and World, so the padded pass can't meet a verdict kept from
    // the first. Locals are destroyed in reverse order, so the World goes before the folder it
    // reads from.
    testsupport::TempAssets assets;
    for (const BadAsset& c : cases) assets.Write(std::string(c.path) + ".asset", padded ? Padded(c.json) : c.json);
    engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
    ResManager& res = ResManager::Instance();

    for (const BadAsset& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (padded ? ", padded" : ""));
      // A new capture per case makes the count of one exact, with no lines left from the case
      // before.
      engine::LogCapture log;
      EXPECT_FALSE(c.loads(res, c.path));
      ASSERT_EQ(log.Lines().size(), 1u);
      const engine::LogLine& line = log.Lines()[0];
      EXPECT_EQ(line.level, engine::LogLevel::Error);
      const fs::path file = assets.root() / (std::string(c.path) + ".asset");
      EXPECT_NE(line.text.find(file.string()), std::string::npos) << line.text;
      // The colons on both sides make the match exact: an error at /moveX/z would not pass for one
      // at /moveX.
      EXPECT_NE(line.text.find(": " + std::string(c.field) + ": "), std::string::npos) << line.text;

    // Reported once: the verdict is kept with the store's copy of the file (a file too long to
    // keep is read again at the next load, and its fault is said again).
      if (padded) continue;
      // Without clearing, the error of the first load would still be counted and the check for
      // silence would fail.
      log.Clear();
      EXPECT_FALSE(c.loads(res, c.path));
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST(ConfigLoadUnknown, UnknownFieldsWarnOnceAndTheRestLoads) {
  testsupport::TempAssets assets;
  const fs::path file = assets.Write("Config/Level/00001.asset",
                                     R"({"barrierList":[{"id":1001,"colour":"red"}],"endPositionX":40,"author":"me"})");
  // Too long to keep: its text reader gives up at the unknown members, the document warns.
  const fs::path longFile = assets.Write("Config/Level/00002.asset", Padded(R"({"endPositionX":40,"author":"me"})"));
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  ResManager& res = ResManager::Instance();

  engine::LogCapture log;
  auto level = res.LoadConfig<LevelConfig>(LevelConfigKey(1));
  ASSERT_TRUE(level);
  ASSERT_EQ(level->barrierList.size(), 1u);
  // The unknown colour member costs a warning but not the barrier, whose id is still read.
  EXPECT_EQ(level->barrierList[0].id, 1001);
  EXPECT_EQ(level->endPositionX, 40);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
  // The total above and the two single counts together show that each unknown field gets its own
  // warning, with the list index in the path for a nested one.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, file.string() + ": /barrierList/0/colour"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, file.string() + ": /author"), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  auto longLevel = res.LoadConfig<LevelConfig>(LevelConfigKey(2));
  ASSERT_TRUE(longLevel);
  EXPECT_EQ(longLevel->endPositionX, 40);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, longFile.string() + ": /author"), 1u);
  // Two warnings from the first level and one from the long one. More than three would mean that a
  // field was reported twice, for instance once by each route.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);

  // Written while the World is already running, and still found by the load that follows. The
  // unknown w member is dropped, x is taken, and y and z stay 0.
  const fs::path move = assets.Write("Config/Move/Birds.asset", R"({"speed":1,"moveX":{"x":3,"w":9}})");
  auto birds = res.LoadConfig<MoveConfig>("Config/Move/Birds");
  ASSERT_TRUE(birds);
  EXPECT_EQ(birds->moveX, (engine::Vec3{3, 0, 0}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, move.string() + ": /moveX/w"), 1u);
  // A key with a control character keeps the warning on one line.
  const fs::path fish = assets.Write("Config/Move/Fish.asset", R"({"speed":1,"sp\u000Aeed":2})");
  // The raw string leaves the escape for the JSON parser, which turns it into a real newline
  // inside the key. The expected warning shows it as the visible characters \x0A.
  ASSERT_TRUE(res.LoadConfig<MoveConfig>("Config/Move/Fish"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Unknown field in asset " + fish.string() + ": /sp\\x0Aeed"), 1u);

  // Neither a cached load nor a fresh read of the same file warns again.
  log.Clear();
  res.LoadConfig<LevelConfig>(LevelConfigKey(1));
  // Setting the same roots again forces the fresh read, so the silence afterwards can't be
  // explained by the cached record alone.
  world.resources().SetRoots({assets.root()});
  ASSERT_TRUE(res.LoadConfig<LevelConfig>(LevelConfigKey(1)));
  ASSERT_TRUE(res.LoadConfig<MoveConfig>("Config/Move/Birds"));
  EXPECT_TRUE(log.Lines().empty());
}

// The text reader gives the record the document gives, for every form a value may take; it
// gives up (and the document is read instead) at whatever the document would refuse or warn
// about. A level too long to keep is read once, straight from its text.
TEST(ConfigText, ReadsTheRecordTheDocumentGivesOrGivesUp) {
  // `record` names the record type (std::type_identity<T>).
  const auto same = [](auto record, const std::string& json) {
    using T = typename decltype(record)::type;
    SCOPED_TRACE(json);
    // The document route is the reference, and the text route has to equal it. An ASSERT that
    // fails in this lambda leaves just the lambda, so the remaining samples still run.
    const auto fromDocument = ParseConfig<T>(nlohmann::json::parse(json), "text");
    const auto fromText = ParseConfigText<T>(json);
    ASSERT_TRUE(fromDocument);
    ASSERT_TRUE(fromText);
    EXPECT_TRUE(*fromText == *fromDocument);
  };
  // Empty tags that carry a type into the generic lambda, so no record has to be built just to
  // name it.
  constexpr std::type_identity<LevelConfig> kLevel;
  constexpr std::type_identity<MoveConfig> kMove;
  constexpr std::type_identity<UIConfig> kUi;
  // These are the levels under ORVANE_ASSETS, not fixtures, so a change to one of the 50 files can
  // make this test fail.
  for (int level = 1; level <= 50; ++level)
    same(kLevel, ReadText(fs::path(ORVANE_ASSETS) / (LevelConfigKey(level) + ".asset")));
  // With repeated keys the last value wins: the row with two barrier lists must end with ids 2 and
  // 3, so a reader that appends and ends with three barriers fails. Other rows cover exponents,
  // whole numbers in float fields, the lowest 32-bit id, and floats near the largest and smallest
  // sizes.
  for (
      const char* json : {
          R"({})",
          R"({"barrierList": []})",
          R"({"barrierList": [{}, {"id": 7}], "goldPosXList": [], "endPositionX": 0})",
          R"({"barrierList": [{"id": 1}], "barrierList": [{"id": 2}, {"id": 3}], "endPositionX": 1, "endPositionX": 2.5})",
          R"({"goldPosXList": [1, 2.25, -3e2, 1E1], "endPositionX": -0.0})",
          R"({"barrierList": [{"id": -2147483648, "positionX": 3.4028234e38, "isATK": false, "changeSpeed": 1e-45}]})",
      })
    same(kLevel, json);
  // Vectors come as lists and as members; with only z given as 5, the result is (0, 0, 5).
  for (const char* json : {R"({"speed": 2, "moveX": [1, 2, 3], "randomY": {"x": 1, "y": -1}})",
                           R"({"moveX": {"z": 5}, "randomY": [4, 5], "isFollow": false, "isRandom": false})"})
    same(kMove, json);
  // An escaped and a directly written é take different paths through a text reader, but both have
  // to match the document's string.
  for (const char* json : {R"({"panelName": "Main\u00e9", "type": "Pop"})", R"({"type": 2})", R"({"panelName": "é"})"})
    same(kUi, json);
  // The escape pair stands for a single character beyond 16 bits, so its halves must be joined.
  // The empty object still counts as an entry with a default id.
  same(std::type_identity<ClothesConfig>{}, R"({"_DataList": [{"id": "a"}, {"id": "\ud83d\ude00"}, {}]})");

  // Each gives up where the document is refused or warns, also at faults of the JSON itself.
  for (const char* json : {
           R"([])",
           R"(3)",
           R"({"barrierList": {}})",
           R"({"barrierList": [3]})",
           R"({"barrierList": [[]]})",
           R"({"barrierList": [{"id": 1.5}]})",
           R"({"barrierList": [{"colour": "red"}]})",
           R"({"author": "me"})",
           R"({"endPositionX": "far"})",
           R"({"endPositionX": 1e39})",
           R"({"goldPosXList": [[1]]})",
           R"({"goldPosXList": {"x": 1}})",
           R"({"endPositionX": [1]})",
           R"({"barrierList": [{"id": 1},]})",
           R"({"endPositionX": 1} x)",
           "\xef\xbb\xbf{}",
       }) {
    // The last sample is an empty object behind a UTF-8 byte order mark. nlohmann::json::parse
    // skips such a mark, so giving up there does not mean the content is bad, only that the
    // document has to be read.
    SCOPED_TRACE(json);
    EXPECT_FALSE(ParseConfigText<LevelConfig>(json));
  }
  // A list of the wrong length, an unknown member and a nested list each make the text reader give
  // up, even though the other numbers are usable.
  for (const char* json : {R"({"moveX": [1, 2]})", R"({"moveX": {"x": 1, "w": 2}})", R"({"moveX": [[1], 2, 3]})"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(ParseConfigText<MoveConfig>(json));
  }
  for (const char* json : {R"({"type": "Popup"})", R"({"type": 7})", R"({"type": 1.0})"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(ParseConfigText<UIConfig>(json));
  }

  // Through the store: a level too long to keep is read once, and is the level its document is.
  testsupport::TempAssets assets;
  // Level 50 is stored under the key of level 1. The loop adds blanks only while the text is
  // within the limit, so it also holds if the asset itself already exceeds it.
  std::string json = ReadText(fs::path(ORVANE_ASSETS) / (LevelConfigKey(50) + ".asset"));
  while (json.size() <= engine::Resources::kKeepUnusedBytes) json = Padded(json);
  assets.Write(LevelConfigKey(1) + ".asset", json);
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  engine::LogCapture log;
  const auto level = ResManager::Instance().LoadConfig<LevelConfig>(LevelConfigKey(1));
  ASSERT_TRUE(level);
  EXPECT_TRUE(*level == *ParseConfig<LevelConfig>(nlohmann::json::parse(json), "text"));
  // One load must cost one read, and the empty cache below shows that the long file left nothing
  // behind in the store.
  EXPECT_EQ(world.resources().parseCount(), 1u);
  EXPECT_EQ(world.resources().cachedCount(), 0u);  // no document was made to keep
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
