// The shipped content: every file loads, every barrier template is used, and every level
// passes the level checker: the reference player wins it with all its gold, meeting every cue,
// while a player who never touches the screen loses every level from 3 on. The ramp: the first
// eleven levels bring one new thing each, and from level 8 on every level gives a choice whose
// two lines both win.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/game_const.h"
#include "orvane/data/level_config.h"
#include "orvane/register.h"
#include "orvane/tools/check_levels.h"
#include "orvane/tools/simulate.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

const std::filesystem::path kAssets = ORVANE_ASSETS;

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, PassesTheChecker) {
  const int level = GetParam();
  testsupport::TempAssets data;
  std::string error;
  // What it teaches needs the levels below it: the ramp's own test works that out, once.
  const std::vector<LevelReport> reports =
      CheckLevels({.levels = {level}, .teaches = false}, {kAssets}, data.root(), &error);
  ASSERT_EQ(reports.size(), 1u) << error;
  const LevelReport& r = reports.front();
  for (const LevelProblem& p : r.problems) ADD_FAILURE() << p.rule << " at " << p.index << ": " << p.detail;
  ASSERT_TRUE(r.bot && r.run);
  EXPECT_EQ(r.bot->result, "win");
  EXPECT_EQ(r.bot->gold, r.facts.goldPlaced);
  EXPECT_EQ(r.bot->attacks, r.facts.cues);  // every active cue brings the boss once
  ASSERT_TRUE(r.bot->minMargin.has_value());
  EXPECT_GT(*r.bot->minMargin, 0.3);
  if (level == 1) {
    EXPECT_EQ(r.run->result, "timeout");  // the guide holds the track until a touch
  } else if (level >= 3) {
    EXPECT_NE(r.run->result, "win");
  }
  // Both lines of a choice leave time to spare; the far one less, for what it offers.
  for (const LevelChoice& c : r.choices) {
    SCOPED_TRACE(c.kind + " at cue " + std::to_string(c.cue));
    if (c.kind == "dormant-before-live") continue;
    EXPECT_GT(c.far.margin, 0.3);
    EXPECT_LT(c.far.margin, c.near.margin);
    if (c.kind == "two-shelters") {
      EXPECT_LT(c.near.window, kNarrowWindow);  // the near one: stopped exactly or not at all
      EXPECT_GT(c.far.window, 2 * c.near.window);
    } else {
      EXPECT_GT(c.near.window, c.far.window);  // the coin's way ends in the tighter shelter
    }
  }
}

TEST(ShippedRamp, TheFirstLevelsTeachOneThingEachAndChoicesFollow) {
  testsupport::TempAssets data;
  std::string error;
  const std::vector<LevelReport> reports = CheckLevels({}, {kAssets}, data.root(), &error);
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(GameConst::MaxLevelNum)) << error;
  using Things = std::vector<std::string>;
  const Things lessons[] = {
      {"shelter", "gold"},   {"short-shelter"},       {"slow-zone"},      {"fast-zone"},
      {"moving-cue"},        {"dormant-cue"},         {"narrow-shelter"}, {"two-shelters"},
      {"gold-past-shelter"}, {"dormant-before-live"}, {"flyers"},
  };
  for (const LevelReport& r : reports) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    const std::size_t i = static_cast<std::size_t>(r.level) - 1;
    EXPECT_EQ(r.teaches, i < std::size(lessons) ? lessons[i] : Things{});
    if (r.level < 8) {
      EXPECT_TRUE(r.choices.empty());
      continue;
    }
    EXPECT_FALSE(r.choices.empty());
    // Levels 8 to 10 teach a choice: it is there, whatever else the level has.
    if (r.level <= 10) {
      EXPECT_TRUE(std::any_of(r.choices.begin(), r.choices.end(),
                              [&](const LevelChoice& c) { return c.kind == lessons[i].front(); }));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevel, ::testing::Range(1, GameConst::MaxLevelNum + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

// Past the last level the number keeps growing and the track is the last level's: each such
// level ends, won by the reference player, however far past it is.
TEST(ShippedLevelsPastTheLast, AreWonByTheReferencePlayer) {
  for (const int level : {51, 52, 100, 100000}) {
    SCOPED_TRACE("level " + std::to_string(level));
    testsupport::TempAssets data;
    std::string error;
    const std::optional<SimulateResult> r =
        SimulateLevel({.level = level, .policy = "bot"}, {kAssets}, data.root(), &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->result, "win");
    EXPECT_EQ(r->deaths, 0);
  }
}

class ShippedContent : public ::testing::Test {
 protected:
  ShippedContent() { RegisterTypes(world.types()); }
  testsupport::TempAssets data;
  engine::World world{engine::WorldOptions{.assetRoots = {kAssets}, .dataDir = data.root()}};

  // Resource paths (without extension) of the files under `folder` ending in `extension`.
  static std::vector<std::string> Paths(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(kAssets / folder))
      if (e.path().extension() == extension) {
        std::filesystem::path rel = std::filesystem::relative(e.path(), kAssets);
        rel.replace_extension();
        out.push_back(rel.generic_string());
      }
    return out;
  }
};

TEST_F(ShippedContent, EveryTemplateSceneAndAssetLoads) {
  for (const std::string& p : Paths("Prefabs", ".prefab")) EXPECT_NE(world.resources().LoadTemplate(p), nullptr) << p;
  for (const std::string& p : Paths("Scenes", ".scene")) EXPECT_NE(world.resources().LoadScene(p), nullptr) << p;
  for (const std::string& p : Paths("Config", ".asset")) EXPECT_NE(world.resources().LoadAsset(p), nullptr) << p;
}

TEST_F(ShippedContent, EveryBarrierTemplateAppearsInSomeLevel) {
  std::set<std::string> unused;
  for (const std::string& p : Paths("Prefabs/BarrierSpine", ".prefab")) unused.insert(p);
  // Gold comes from the gold lists, the end marker from the track itself.
  unused.erase("Prefabs/BarrierSpine/8000000");
  unused.erase("Prefabs/BarrierSpine/9001001");
  for (int level = 1; level <= GameConst::MaxLevelNum; ++level) {
    auto config = ResManager::Instance().LoadConfig<LevelConfig>(LevelConfigKey(level));
    ASSERT_NE(config, nullptr) << level;
    for (const BarrierData& b : config->barrierList) unused.erase("Prefabs/BarrierSpine/" + std::to_string(b.id));
  }
  for (const std::string& p : unused) ADD_FAILURE() << p << " is in no level";
}

}  // namespace
}  // namespace Orvane
