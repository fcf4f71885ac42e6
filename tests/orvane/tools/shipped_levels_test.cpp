// The shipped content: every file loads, every barrier template is used, and every level
// passes the level checker: the reference player wins it with all its gold, meeting every cue,
// while a player who never touches the screen loses every level from 3 on.
#include <gtest/gtest.h>

#include <set>

#include "engine/resources.h"
#include "engine/world.h"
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
  const std::vector<LevelReport> reports = CheckLevels({.levels = {level}}, {kAssets}, data.root(), &error);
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
    const std::optional<SimulateResult> r = SimulateLevel({.level = level, .policy = "bot"}, {kAssets}, data.root(), &error);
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
