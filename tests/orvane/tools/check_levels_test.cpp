// The level checker: the configuration invariants as a table over the fixture templates, the
// broken fixture levels through the command and the executable, what levels teach and the
// choices they give on the choice fixture levels.
#include "orvane/tools/check_levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "orvane/data/level_config.h"
#include "orvane/register.h"
#include "tests/support/exit_code.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// These folders are passed as asset roots, and their order matters: a file in an earlier root
// hides the one with the same path in a later root. The lists therefore run from the most special
// folder, such as the broken or the choice levels, down to the shipped assets.
const std::filesystem::path kGame = ORVANE_FIXTURES "/game";
const std::filesystem::path kBroken = ORVANE_FIXTURES "/broken-levels";
const std::filesystem::path kChoices = ORVANE_FIXTURES "/choice-levels";
// What a level is played on: the start scene with the shipped screens over the fixture's play
// field and barriers (tests/fixtures/screens/README.md).
const std::filesystem::path kScreens = ORVANE_FIXTURES "/screens";
// Stands last in the root lists, so it supplies just what no folder before it overrides.
const std::filesystem::path kShipped = ORVANE_ASSETS;

// The fixture's barrier templates (tests/fixtures/game/README.md): 1001 a boss cue, 1002 a
// shelter (zones from -0.5 to 6.5), 1003 a speed zone, 1004 a moving and 1005 a flying barrier.
class LintTest : public ::testing::Test {
 protected:
  // This body runs after templates has been built, and ShelterWidths writes its files later still,
  // so the tests rely on a template being read when it is first asked for. The types must be
  // registered by then: a template that names an unknown component type counts as malformed.
  LintTest() { RegisterTypes(world.types()); }
  testsupport::TempAssets data, overlay;  // overlay: templates of a test's own, before the fixture's
  // Both folders must be declared before the world, because their paths are read here. On the way
  // out the world is destroyed first and the folders are removed after it.
  engine::World world{engine::WorldOptions{.assetRoots = {overlay.root(), kGame}, .dataDir = data.root()}};
  BarrierTemplates templates{world.resources()};
};

// With isATK false a cue is dormant: it still counts as a barrier but not as a cue. The last two
// arguments of BarrierData are the speed flag and its factor, which Entry leaves off and Speed
// turns on.
BarrierData Entry(int id, float x, bool isATK = true) { return BarrierData(id, x, isATK, false, 0, 0, false, 0); }
// Sets the speed flag whatever the id is, so a plain template such as 1001 can be given a speed
// entry to provoke speed-without-BarrierBySpeed.
BarrierData Speed(int id, float x, float factor) { return BarrierData(id, x, true, false, 0, 0, true, factor); }

TEST_F(LintTest, TemplateFactsComeFromTheTemplates) {
  const BarrierTemplateFacts& shelter = templates.Facts(1002);
  ASSERT_TRUE(shelter.loaded);
  ASSERT_TRUE(shelter.shelter.has_value());
  EXPECT_FLOAT_EQ(shelter.shelter->first, -0.5f);
  EXPECT_FLOAT_EQ(shelter.shelter->second, 6.5f);
  EXPECT_FALSE(shelter.speed);
  EXPECT_TRUE(templates.Facts(1001).bossShow);
  EXPECT_FALSE(templates.Facts(1001).shelter.has_value());
  EXPECT_TRUE(templates.Facts(1003).speed);
  EXPECT_FALSE(templates.Facts(1004).bossShow);
  EXPECT_FALSE(templates.Facts(1004).goldOrEnd);
  EXPECT_TRUE(templates.Facts(1004).moving);
  EXPECT_FALSE(templates.Facts(1004).flying);
  EXPECT_TRUE(templates.Facts(1005).flying);
  EXPECT_FALSE(templates.Facts(1005).moving);  // a flyer never slides
  EXPECT_FALSE(templates.Facts(1001).moving || templates.Facts(1001).flying);
  // These two ids have a fact of their own because a level that lists them as barriers gets the
  // rule not-a-barrier, not unknown-id.
  EXPECT_TRUE(templates.Facts(8000000).goldOrEnd);
  EXPECT_TRUE(templates.Facts(9001001).goldOrEnd);
  EXPECT_FALSE(templates.Facts(31337).loaded);
  EXPECT_TRUE(templates.Facts(31337).error.empty());  // missing, not malformed
}

// The index is the position in the config's own list of barriers or gold, as `where` says, and not
// the rank along the track. A problem of the whole level has index -1.
struct Expected {
  LevelProblem::Where where;
  int index;
  const char* rule;
};

// The braces of a config hold the barriers, the gold positions and the end position, in that
// order. An empty list of problems means that the level must pass.
struct LintCase {
  const char* name;
  LevelConfig config;
  std::vector<Expected> problems;
};

// Shelter 1002 covers x - 0.5 to x + 6.5. At 15 and 19 that is 14.5 to 21.5 and 18.5 to 25.5, an
// overlap; at 10 and 17 the first ends at 16.5 where the second begins, which is allowed. The
// problem goes to the shelter listed later, even when it stands first on the track.
TEST_F(LintTest, EachInvariantNamesItsRuleAndWhere) {
  using W = LevelProblem::Where;
  // The limits at work here: the end must lie strictly past the furthest barrier, found by
  // position and not by list order, and gold strictly between 0 and the end, so 0 and 40 fail on a
  // track of 40 while 20 passes. An end of 0 or less is reported alone, without a second complaint
  // about the barriers behind it.
  const LintCase cases[] = {
      {"a sound level", {{Entry(1001, 10), Entry(1002, 15), Speed(1003, 30, 0.5)}, {5, 35}, 40}, {}},
      {"an id without a template", {{Entry(1001, 10), Entry(4242, 20)}, {}, 40}, {{W::Barrier, 1, "unknown-id"}}},
      {"the gold item and the end marker listed as barriers",
       {{Entry(1001, 10), Entry(8000000, 20), Entry(9001001, 30)}, {}, 40},
       {{W::Barrier, 1, "not-a-barrier"}, {W::Barrier, 2, "not-a-barrier"}}},
      {"a speed entry on a plain barrier",
       {{Speed(1001, 10, 0.5)}, {}, 40},
       {{W::Barrier, 0, "speed-without-BarrierBySpeed"}}},
      {"a speed factor above 2", {{Speed(1003, 10, 2.5f)}, {}, 40}, {{W::Barrier, 0, "speed-out-of-range"}}},
      {"a negative speed factor", {{Speed(1003, 10, -0.1f)}, {}, 40}, {{W::Barrier, 0, "speed-out-of-range"}}},
      {"an end at 0", {{}, {}, 0}, {{W::Level, -1, "end-not-positive"}}},
      {"a negative end", {{Entry(1001, 10)}, {}, -5}, {{W::Level, -1, "end-not-positive"}}},
      {"the end on the last barrier",
       {{Entry(1001, 40), Entry(1001, 10)}, {}, 40},
       {{W::Barrier, 0, "end-before-last-barrier"}}},
      {"the end before the last barrier",
       {{Entry(1001, 10), Entry(1002, 45)}, {}, 40},
       {{W::Barrier, 1, "end-before-last-barrier"}}},
      {"gold at the start, at the end and beyond",
       {{}, {0, 20, 40, 41, -1}, 40},
       {{W::Gold, 0, "gold-outside-track"},
        {W::Gold, 2, "gold-outside-track"},
        {W::Gold, 3, "gold-outside-track"},
        {W::Gold, 4, "gold-outside-track"}}},
      {"overlapping shelters", {{Entry(1002, 15), Entry(1002, 19)}, {}, 40}, {{W::Barrier, 1, "shelters-overlap"}}},
      {"overlapping shelters listed out of order",
       {{Entry(1002, 19), Entry(1002, 15)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}}},
      {"shelters edge to edge", {{Entry(1002, 10), Entry(1002, 17)}, {}, 40}, {}},
      {"a shelter inside a shelter's reach",
       {{Entry(1002, 10), Entry(1002, 12), Entry(1002, 30)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}}},
      {"every fault at once",
       {{Entry(4242, 10), Speed(1001, 50, 0.5)}, {60}, 45},
       {{W::Barrier, 1, "speed-without-BarrierBySpeed"},
        {W::Barrier, 0, "unknown-id"},
        {W::Barrier, 1, "end-before-last-barrier"},
        {W::Gold, 0, "gold-outside-track"}}},
  };
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LevelProblem> problems = LintLevel(c.config, templates, nullptr);
    // The equal count and the search below together demand exactly the expected problems, as no
    // case expects the same one twice. Their order is left open: the last case lists a problem of
    // barrier 1 before one of barrier 0.
    ASSERT_EQ(problems.size(), c.problems.size());
    for (const Expected& e : c.problems) {
      const bool found = std::any_of(problems.begin(), problems.end(), [&e](const LevelProblem& p) {
        // The wording of the detail is not fixed here, but an empty one fails.
        return p.where == e.where && p.index == e.index && p.rule == e.rule && !p.detail.empty();
      });
      EXPECT_TRUE(found) << e.rule << " at " << e.index;
    }
  }
}

// Shelters of other widths than the fixture's (in an overlay root): a wide one whose zones span
// -0.5 to 15.5 and a narrow one spanning -0.5 to 2.5. A shelter is checked against the one that
// reaches furthest so far, not only against the one before it.
class ShelterWidths : public LintTest {
 protected:
  ShelterWidths() {
    // Writes a shelter template made of two triggers. The entry trigger is 1 wide at the origin,
    // so the zone starts at -0.5; the exit trigger is centred on outX, so the zone ends at outX +
    // outWidth / 2.
    const auto shelter = [this](int id, float outX, float outWidth) {
      overlay.Write("Prefabs/BarrierSpine/" + std::to_string(id) + ".prefab",
                    R"({"name": ")" + std::to_string(id) + R"(", "components": [{"type": "BarrierDefault"}],
                        "children": [
                          {"name": "Enter", "components": [{"type": "BoxCollider2D", "size": [1, 6], "isTrigger": true}]},
                          {"name": "Out", "position": [)" +
                        std::to_string(outX) + R"(, 0],
                           "components": [{"type": "BoxCollider2D", "size": [)" +
                        std::to_string(outWidth) + R"(, 6], "isTrigger": true}]}]})");
    };
    // 14 + 3 / 2 gives the wide shelter's end at 15.5, and 2 + 1 / 2 the narrow one's at 2.5.
    shelter(kWide, 14, 3);
    shelter(kNarrow, 2, 1);
  }
  // Ids apart from the fixture's 1001 to 1005, so that 1002 can still be used beside them with its
  // own width.
  static constexpr int kWide = 1012, kNarrow = 1022;
};

TEST_F(ShelterWidths, OverlapsAreFoundAgainstTheShelterReachingFurthest) {
  ASSERT_TRUE(templates.Facts(kWide).shelter.has_value());
  EXPECT_FLOAT_EQ(templates.Facts(kWide).shelter->first, -0.5f);
  EXPECT_FLOAT_EQ(templates.Facts(kWide).shelter->second, 15.5f);
  ASSERT_TRUE(templates.Facts(kNarrow).shelter.has_value());
  EXPECT_FLOAT_EQ(templates.Facts(kNarrow).shelter->second, 2.5f);

  using W = LevelProblem::Where;
  // The wide shelter at 10 covers 9.5 to 25.5. The narrow one at 12 covers 11.5 to 14.5 and 1002
  // at 18 covers 17.5 to 24.5: clear of the narrow one before it, yet inside the wide one, which a
  // check of neighbours alone would miss. A narrow one at 26 starts at 25.5 and just fits; at 25.9
  // it starts at 25.4 and overlaps.
  const LintCase cases[] = {
      {"a narrow shelter inside a wide one",
       {{Entry(kWide, 10), Entry(kNarrow, 12)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}}},
      {"a shelter past the narrow one, still inside the wide one",
       {{Entry(kWide, 10), Entry(kNarrow, 12), Entry(1002, 18)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}, {W::Barrier, 2, "shelters-overlap"}}},
      {"the wide one listed after the narrow one it covers",
       {{Entry(kNarrow, 20), Entry(kWide, 10)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}}},
      {"a wide shelter edge to edge after a narrow one", {{Entry(kNarrow, 10), Entry(kWide, 13)}, {}, 40}, {}},
      {"a narrow shelter edge to edge after a wide one", {{Entry(kWide, 10), Entry(kNarrow, 26)}, {}, 40}, {}},
      {"a narrow shelter just inside a wide one's end",
       {{Entry(kWide, 10), Entry(kNarrow, 25.9f)}, {}, 40},
       {{W::Barrier, 1, "shelters-overlap"}}},
  };
  for (const LintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LevelProblem> problems = LintLevel(c.config, templates, nullptr);
    ASSERT_EQ(problems.size(), c.problems.size());
    // Unlike the table above, this one also fixes the order in which the problems are reported.
    for (std::size_t i = 0; i < problems.size(); ++i) {
      EXPECT_EQ(problems[i].where, c.problems[i].where);
      EXPECT_EQ(problems[i].index, c.problems[i].index);
      EXPECT_EQ(problems[i].rule, c.problems[i].rule);
    }
  }
}

TEST_F(LintTest, ALevelWhoseBuildPassesTheObjectCapIsTooManyObjects) {
  // One child here and 59,998 from the loop make 59,999; with the root object the template creates
  // 60,000.
  std::string children = "{}";
  for (int i = 2; i < 60'000; ++i) children += ", {}";
  overlay.Write("Prefabs/BarrierSpine/4001.prefab",
                R"({"components": [{"type": "BarrierDefault"}], "children": [)" + children + "]}");
  // The cap applies to the sum over the level's entries: one entry stays under 100,000, while the
  // same template listed twice comes to 120,000, although neither entry passes the cap alone.
  const LevelConfig once{{Entry(4001, 10)}, {}, 40}, twice{{Entry(4001, 10), Entry(4001, 20)}, {}, 40};
  EXPECT_TRUE(LintLevel(once, templates, nullptr).empty()) << "60000 objects";
  const std::vector<LevelProblem> problems = LintLevel(twice, templates, nullptr);
  ASSERT_EQ(problems.size(), 1u);
  // The problem belongs to the level as a whole, since no single barrier is to blame for the sum.
  EXPECT_EQ(problems[0].where, LevelProblem::Where::Level);
  EXPECT_EQ(problems[0].rule, "too-many-objects");
  EXPECT_EQ(problems[0].detail, "the build creates 120000 objects, more than the 100000 a level may");
}

TEST_F(LintTest, FactsCountActiveCuesSheltersAndGold) {
  // The shelters at 15 and 35 cover 14.5 to 21.5 and 34.5 to 41.5, and the end at 50 is past
  // everything, so the config is sound and the test is about the counts alone.
  const LevelConfig config{
      {Entry(1001, 10), Entry(1002, 15), Entry(1001, 30, false), Entry(1004, 32), Entry(1002, 35)}, {5, 6, 7}, 50};
  LevelFacts facts;
  EXPECT_TRUE(LintLevel(config, templates, &facts).empty());
  // The dormant cue at 30 is included here, though it is left out of the cues.
  EXPECT_EQ(facts.barriers, 5);
  EXPECT_EQ(facts.cues, 1);  // the second cue's "BossShow" is off; 1004 has none
  EXPECT_EQ(facts.shelters, 2);
  EXPECT_EQ(facts.goldPlaced, 3);
  EXPECT_FLOAT_EQ(facts.length, 50);
}

TEST_F(LintTest, AMalformedTemplateIsAnUnknownIdWithTheReason) {
  // Hides the fixture's member of the same name. This test needs a world of its own, built on this
  // folder, and the folder has to be declared before that world so that it outlives it.
  testsupport::TempAssets overlay;
  // The fixture's game folder has a sound 1001 as well. The malformed copy must win because its
  // root comes first; falling back to the sound one would report no problem at all.
  overlay.Write("Prefabs/BarrierSpine/1001.prefab", R"({"name": "1001", "components": [{"type": "NoSuchType"}]})");
  engine::World w(engine::WorldOptions{.assetRoots = {overlay.root(), kGame}, .dataDir = data.root()});
  RegisterTypes(w.types());
  BarrierTemplates broken(w.resources());
  const std::vector<LevelProblem> problems = LintLevel({{Entry(1001, 10)}, {}, 40}, broken, nullptr);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].rule, "unknown-id");
  // The reason for the failed load must reach the detail, since the rule is the same as for an id
  // that has no template.
  EXPECT_NE(problems[0].detail.find("NoSuchType"), std::string::npos) << problems[0].detail;
}

// ---- the broken fixture levels, played ---------------------------------------------------

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The levels are asked for in the order of the table and must be reported in that order, so line i
// belongs to case i. Level 99 has no file and still gets a line of its own.
TEST(CheckLevelsCommand, EveryBrokenLevelFailsByItsRule) {
  struct Case {
    int level;
    const char* where;
    int index;
    const char* rule;
  };
  const Case cases[] = {
      {1, "barrier", 2, "unknown-id"},
      {2, "barrier", 2, "speed-without-BarrierBySpeed"},
      {3, "barrier", 2, "end-before-last-barrier"},
      {4, "barrier", 2, "shelters-overlap"},
      {5, "level", -1, "malformed-level"},
      {6, "level", -1, "not-winnable"},
      {7, "level", -1, "gold-missed"},
      {99, "level", -1, "missing-level"},
  };
  CheckLevelsOptions options;
  for (const Case& c : cases) options.levels.push_back(c.level);
  testsupport::TempAssets data;
  std::ostringstream out, err;
  // The broken levels come first among the roots, so their numbers win over levels of the same
  // number in the later ones. A single failing level is enough for exit code 1.
  EXPECT_EQ(RunCheckLevelsCommand(options, {kBroken, kScreens, kGame, kShipped}, data.root(), true, out, err), 1);
  const std::vector<nlohmann::json> lines = JsonLines(out.str());
  // One line for each level and a summary at the end.
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.rule);
    const nlohmann::json& line = lines[i];
    EXPECT_EQ(line["level"], c.level);
    EXPECT_EQ(line["pass"], false);
    // Exactly one problem: each fixture level is wrong in one way, and no other rule may fire
    // along with it.
    ASSERT_EQ(line["problems"].size(), 1u);
    EXPECT_EQ(line["problems"][0]["rule"], c.rule);
    EXPECT_EQ(line["problems"][0]["where"], c.where);
    EXPECT_EQ(line["problems"][0]["index"], c.index);
  }
  EXPECT_EQ(lines.back()["failed"], std::size(cases));
  // The levels whose layout is sound are still played and measured.
  EXPECT_EQ(lines[0]["result"], "win");
  // A layout without faults can still fail: this level breaks no invariant, and it is the play
  // that ends dead and earns it not-winnable.
  EXPECT_EQ(lines[5]["result"], "dead");
  EXPECT_EQ(lines[6]["gold"], 3);
  EXPECT_FALSE(lines[4].contains("result"));  // nothing to play
}

TEST(CheckLevelsCommand, APassingLevelReportsItsRunsAndExitsZero) {
  testsupport::TempAssets data;
  std::ostringstream out, err;
  // The broken levels are left out of the roots, so level 1 is here a different, sound one.
  EXPECT_EQ(RunCheckLevelsCommand({.levels = {1}}, {kScreens, kGame, kShipped}, data.root(), true, out, err), 0)
      << out.str();
  const std::vector<nlohmann::json> lines = JsonLines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  const nlohmann::json& l = lines[0];
  EXPECT_EQ(l["result"], "win");
  EXPECT_EQ(l["gold"], 5);
  // Equal to the gold collected above; a level where the play leaves gold behind gets the rule
  // gold-missed.
  EXPECT_EQ(l["goldPlaced"], 5);
  EXPECT_EQ(l["cues"], 1);
  EXPECT_EQ(l["attacks"], 1);
  // Safe at about 4.2 s, the attack at 2.2 + 3.5 s; on the guided level the guide's touch comes
  // first, within a frame or two.
  EXPECT_NEAR(l["margin"].get<double>(), 1.5, 0.1);
  // The run without a touch is reported for information: its timeout does not keep the level from
  // passing below.
  EXPECT_EQ(l["runResult"], "timeout");  // never touching: the guide holds the track
  EXPECT_EQ(l["pass"], true);
  // The plays' profiles were kept in memory: no save folder was made, nothing was saved.
  EXPECT_FALSE(std::filesystem::exists(data.root() / "GAMEDATA"));
}

TEST(CheckLevelsCommand, WithoutAPlayFieldNothingIsReported) {
  testsupport::TempAssets levelsOnly, data;
  // A sound level with nothing on it, in a root that holds no start scene. What fails in the first
  // call is thus the missing play field and not the level.
  levelsOnly.Write("Config/Level/00001.asset", R"({"barrierList": [], "endPositionX": 10})");
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckLevelsCommand({.levels = {1}}, {levelsOnly.root()}, data.root(), false, out, err), 1);
  // The output stays empty, without even a summary line; the reason goes to the error stream
  // alone.
  EXPECT_TRUE(out.str().empty());
  EXPECT_NE(err.str().find("Scenes/Main"), std::string::npos);
  // The invariants alone need no play field.
  EXPECT_EQ(RunCheckLevelsCommand({.levels = {1}, .play = false}, {levelsOnly.root()}, data.root(), false, out, err),
            0);
}

TEST(CheckLevelsCommand, AJsonReportQuotesAFileThatIsNotUtf8) {
  // The reader's line quotes the asset's first byte, here one that is no UTF-8.
  testsupport::TempAssets levels, data;
  // The whole file is this one byte, so it is malformed as JSON and also cannot be quoted as it
  // stands: JSON text has to be UTF-8.
  levels.Write("Config/Level/00001.asset", "\xf3");
  std::ostringstream out, err;
  EXPECT_EQ(RunCheckLevelsCommand({.levels = {1}, .play = false}, {levels.root()}, data.root(), true, out, err), 1);
  // Parsing is a check in itself, as nlohmann's parser rejects text that is not valid UTF-8. The
  // last line then makes sure that the byte is gone from the decoded detail too.
  const std::vector<nlohmann::json> lines = JsonLines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0]["problems"].size(), 1u);
  EXPECT_EQ(lines[0]["problems"][0]["rule"], "malformed-level");
  EXPECT_EQ(lines[0]["problems"][0]["detail"].get<std::string>().find('\xf3'), std::string::npos);
}

TEST(CheckLevelsCommand, PlainReportNamesLevelIndexAndRule) {
  testsupport::TempAssets data;
  std::ostringstream out, err;
  // No start scene is needed among the roots when nothing is played. The levels are asked for as
  // 4, then 1, and the checks below look for each line wherever it stands.
  RunCheckLevelsCommand({.levels = {4, 1}, .play = false}, {kBroken, kGame}, data.root(), false, out, err);
  const std::string text = out.str();
  EXPECT_NE(text.find("level 4, barrier 2: shelters-overlap: "), std::string::npos) << text;
  EXPECT_NE(text.find("level 1, barrier 2: unknown-id: id 4242"), std::string::npos) << text;
  // The text stops before the time taken, which differs from run to run.
  EXPECT_NE(text.find("2 levels checked in "), std::string::npos) << text;
  EXPECT_NE(text.find("0 pass, 2 fail"), std::string::npos) << text;
}

// ---- what the levels teach, and their choices ----------------------------------------------

// tests/fixtures/choice-levels/README.md: a cue at 10 fires at 10.8, its attack 3.5 s later.
TEST(CheckLevelsChoices, BothLinesArePlayedAndOnlyWinningOnesCount) {
  struct Case {
    int level;
    std::vector<std::string> teaches;
    std::vector<std::string> kinds;
  };
  // A level teaches just what no lower level had: level 3 has shelters too, but level 1 has taught
  // those, so gold and gold-past-shelter are left. Kinds are the choices found in the level
  // itself, whatever came before.
  const Case cases[] = {
      // The guided first level: lifted in the near shelter while the boss is out, the guide comes
      // back and keeps the character there, so the far line is no choice.
      {1, {"shelter"}, {}},
      {2, {}, {}},  // the far shelter is reached after the attack has begun: no choice
      {3, {"gold", "gold-past-shelter"}, {"gold-past-shelter"}},
      {4, {"dormant-cue", "dormant-before-live"}, {"dormant-before-live"}},
  };
  testsupport::TempAssets data;
  std::string error;
  const std::vector<LevelReport> reports =
      CheckLevels({.levels = {1, 2, 3, 4}}, {kChoices, kScreens, kGame, kShipped}, data.root(), &error);
  // An assertion, because the loop indexes reports and cases together; the error text tells why a
  // check came back short.
  ASSERT_EQ(reports.size(), std::size(cases)) << error;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const LevelReport& r = reports[i];
    SCOPED_TRACE("level " + std::to_string(r.level));
    EXPECT_TRUE(r.passed());
    EXPECT_EQ(r.teaches, cases[i].teaches);
    std::vector<std::string> kinds;
    for (const LevelChoice& c : r.choices) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, cases[i].kinds);
  }
  // Level 3's two shelters: safe 14.8 to 19.2 (0.88 s of running) and from 22.3, the attack as
  // the runner reaches 28.3: 2.7 s to spare in the near one, 1.2 s in the far one.
  const LevelChoice& c = reports[2].choices.at(0);
  // The runner covers 5 units a second: 19.2 - 14.8 is 4.4 units, or 0.88 s. The cue fires at 10.8
  // and 3.5 s later the runner is at 10.8 + 17.5 = 28.3. The margins follow as (28.3 - 14.8) / 5 =
  // 2.7 s and (28.3 - 22.3) / 5 = 1.2 s.
  EXPECT_EQ(c.cue, 1);
  EXPECT_EQ(c.near.barrier, 1);
  EXPECT_EQ(c.far.barrier, 2);
  EXPECT_NEAR(c.near.window, 0.88, 0.03);
  EXPECT_NEAR(c.far.window, 0.88, 0.03);
  EXPECT_NEAR(c.near.margin, 2.7, 0.1);
  EXPECT_NEAR(c.far.margin, 1.2, 0.1);
  EXPECT_EQ(c.gold, 0);  // the coin at 20.8, between the two
  const LevelChoice& cues = reports[3].choices.at(0);
  EXPECT_EQ(cues.dormant, 3);  // the dormant cue at 10 stands 15 before the next: out of view
  EXPECT_EQ(cues.live, 4);
}

TEST(CheckLevelsChoices, ALevelTeachesWhatNoLevelBelowItHasEvenWhenCheckedAlone) {
  testsupport::TempAssets data;
  std::string error;
  const std::vector<LevelReport> alone =
      CheckLevels({.levels = {3}}, {kChoices, kScreens, kGame, kShipped}, data.root(), &error);
  ASSERT_EQ(alone.size(), 1u) << error;  // levels 1 and 2 are played, not reported
  // What a level teaches is its features less those of the levels below it. Shelter is among the
  // features on the next line but not here, since level 1 has it, although level 1 was not asked
  // for.
  EXPECT_EQ(alone[0].teaches, (std::vector<std::string>{"gold", "gold-past-shelter"}));
  EXPECT_EQ(alone[0].features, (std::vector<std::string>{"shelter", "gold", "gold-past-shelter"}));
  const std::vector<LevelReport> untaught =
      CheckLevels({.levels = {3}, .teaches = false}, {kChoices, kScreens, kGame, kShipped}, data.root(), &error);
  ASSERT_EQ(untaught.size(), 1u) << error;
  // Switching teaches off empties this list but must leave the choices alone, as they need no
  // other level to compare with.
  EXPECT_TRUE(untaught[0].teaches.empty());
  EXPECT_EQ(untaught[0].choices.size(), 1u);  // the choices are the level's own
  // Only configured levels are looked at below one: the highest level number is no long wait.
  const std::vector<LevelReport> far =
      CheckLevels({.levels = {INT_MAX}}, {kChoices, kScreens, kGame, kShipped}, data.root(), &error);
  // The level asked for has no file, yet it gets its one report with the missing-level problem,
  // and the lower levels that do exist add none.
  ASSERT_EQ(far.size(), 1u) << error;
  ASSERT_EQ(far[0].problems.size(), 1u);
  EXPECT_EQ(far[0].problems[0].rule, "missing-level");
}

TEST(CheckLevelsChoices, TheJsonReportCarriesTeachesAndChoices) {
  testsupport::TempAssets data;
  std::ostringstream out, err;
  EXPECT_EQ(
      RunCheckLevelsCommand({.levels = {3, 4}}, {kChoices, kScreens, kGame, kShipped}, data.root(), true, out, err), 0)
      << err.str();
  const std::vector<nlohmann::json> lines = JsonLines(out.str());
  // Two levels and the summary.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["teaches"], nlohmann::json::parse(R"(["gold", "gold-past-shelter"])"));
  const nlohmann::json& gold = lines[0]["choices"].at(0);
  EXPECT_EQ(gold["kind"], "gold-past-shelter");
  EXPECT_EQ(gold["cue"], 1);
  EXPECT_EQ(gold["gold"], 0);
  EXPECT_EQ(gold["near"]["barrier"], 1);
  EXPECT_EQ(gold["far"]["barrier"], 2);
  EXPECT_NEAR(gold["near"]["window"].get<double>(), 0.88, 0.03);
  EXPECT_NEAR(gold["far"]["margin"].get<double>(), 1.2, 0.1);
  // Compares the whole array, so this kind of choice may carry no other keys, such as the near and
  // far of a gold choice.
  EXPECT_EQ(lines[1]["choices"],
            nlohmann::json::parse(R"([{"kind": "dormant-before-live", "dormant": 3, "live": 4}])"));
  // Without play, nothing is known of either.
  std::ostringstream lint;
  RunCheckLevelsCommand({.levels = {3}, .play = false}, {kChoices, kGame}, data.root(), true, lint, err);
  // The keys must be absent and not merely empty: an empty list would say that the level was
  // played and teaches nothing.
  EXPECT_FALSE(JsonLines(lint.str())[0].contains("teaches"));
  EXPECT_FALSE(JsonLines(lint.str())[0].contains("choices"));
}

// Builds the reports by hand, so the columns can be checked to the character without playing a
// level. Gold is shown as collected over placed, 6/7; the choices column gives their number, 2;
// and 60.04 seconds are rounded to 60.0.
TEST(CheckLevelsCommand, PlainReportGivesEachPlayedLevelsFigures) {
  LevelReport r;
  r.level = 12;
  r.facts = {.length = 177.9f, .barriers = 20, .cues = 5, .shelters = 5, .goldPlaced = 7};
  r.bot = SimulateResult{.result = "win", .gold = 6, .seconds = 60.04, .attacks = 5, .minMargin = 1.78};
  r.run = SimulateResult{.result = "dead", .deaths = 1, .seconds = 6.8};
  r.teaches = {"two-shelters", "flyers"};
  r.choices = {LevelChoice{.kind = "two-shelters"}, LevelChoice{.kind = "dormant-before-live"}};
  // A copy with the same figures but nothing taught and no choices: its row must show 0 and a dash
  // where the first shows 2 and the names.
  LevelReport quiet = r;
  quiet.level = 13;
  quiet.teaches.clear();
  quiet.choices.clear();
  // Has neither a bot result nor a run result. Its facts print as zeros and the figures of the
  // plays as dashes, and with no problems it still counts as a pass in the summary.
  LevelReport unplayed;
  unplayed.level = 14;
  std::ostringstream out;
  WriteReports({r, quiet, unplayed}, 0.5, false, out);
  const std::string text = out.str();
  EXPECT_NE(text.find("run (deaths)  choices  teaches\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   12   177.9     5         5  6/7    win      1.78 s     60.0  dead (1)            2  "
                      "two-shelters,flyers\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   13   177.9     5         5  6/7    win      1.78 s     60.0  dead (1)            0  -\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   14     0.0     0         0  -      -             -        -  -                   -  -\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("3 levels checked in 0.50 s: 3 pass, 0 fail"), std::string::npos) << text;
}

#ifdef ORVANE_BINARY
// The executable has three outcomes: 0 when the levels pass or help is asked for, 1 when a level
// fails, and 2 when the request itself cannot be carried out, as with level 0 or a folder that
// does not exist.
TEST(CheckLevelsCommand, ExitCodesOfTheExecutable) {
  struct Case {
    std::string args;
    int code;
  };
  const std::string game =
      " --assets " + kScreens.string() + " --assets " + kGame.string() + " --assets " + kShipped.string();
  // For level 4 the broken folder is named before the others, so its copy is the one checked.
  const Case cases[] = {
      {"check-levels --level 1 --level 2 --json" + game, 0},
      {"check-levels --level 4 --no-play --assets " + kBroken.string() + game, 1},
      {"check-levels --level 0" + game, 2},
      {"check-levels --assets /no/such/folder", 2},
      {"check-levels --help", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(testsupport::ExitCode(std::string(ORVANE_BINARY) + " " + c.args), c.code) << c.args;
}
#endif

}  // namespace
}  // namespace Orvane
