// Whole runs of the fixture levels, played headless the way a player does: the main screen's
// start button, then touches through GameInput only.
#include "orvane/tools/simulate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "orvane/core/notable_events.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/exit_code.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// The shipped screens over the fixture play field.
const std::vector<std::filesystem::path> kRoots = {ORVANE_FIXTURES "/screens", ORVANE_FIXTURES "/game", ORVANE_ASSETS};

// The start scene in a World and profile of its own.
struct PlayField {
  // The two flags are static and outlive any World, so they are cleared before the scene loads and
  // a run in an earlier test cannot leak into this one. Types are registered before LoadScene,
  // which needs them to build the components named in the scene. The load is checked with EXPECT
  // because gtest's ASSERT macros return from the function, which a constructor does not allow.
  PlayField() {
    GameManager::isStart = GameManager::isMove = false;
    world.emplace(engine::WorldOptions{.assetRoots = kRoots, .dataDir = data.root()});
    RegisterTypes(world->types());
    EXPECT_TRUE(world->LoadScene(kStartScene));
  }
  // This body runs before the members are destroyed, so the flags are already down while the World
  // is torn down, and the next test finds them cleared.
  ~PlayField() { GameManager::isStart = GameManager::isMove = false; }

  // Declared before the World, so it is destroyed after it: the data folder is still there for as
  // long as the World lives.
  testsupport::TempAssets data;
  // Optional so that the World can be built in the constructor's body, after the flags are
  // cleared, rather than in the member initialization that runs before it.
  std::optional<engine::World> world;
};

class SimulateTest : public ::testing::Test {
 protected:
  // Must stay above the reference below: members are initialized in order of declaration, and the
  // reference binds to the World that this one creates.
  PlayField field;
  engine::World& world = *field.world;
};

struct RunCase {
  const char* name;
  int level;
  const char* policy;
  int unlocked;  // the profile's unlocked level before the run (1: the guided first level)
  const char* result;
  int gold;
  int deaths;
};

// Each case gets a World and profile of its own, because gold, deaths and the unlocked level would
// otherwise carry over. The level number is checked after the run as well: past the last level it
// stays 51 even though the track played is that of level 50.
TEST(SimulateRuns, PoliciesOnTheFixtureLevels) {
  const RunCase cases[] = {
      {"reference player on the guided first level", 1, "bot", 1, "win", 5, 0},
      {"reference player once level 2 is unlocked", 1, "bot", 2, "win", 5, 0},
      {"never touching: caught outside the safe zone by the attack", 1, "run", 2, "dead", 3, 1},
      {"never touching on the guided level: the guide holds the track", 1, "run", 1, "timeout", 2, 0},
      {"no boss on the level: running through wins", 2, "run", 2, "win", 3, 0},
      {"level 51 plays level 50", 51, "bot", 51, "win", 1, 0},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayField fresh;
    // Set once the World is up and before the run starts, since it decides whether level 1 is
    // played with its guide.
    UserManager::Instance().SetUnlockLevelIndex(c.unlocked);
    // The cap is what ends the guided run without a touch: the track stands still, so neither a
    // win nor a death would ever come.
    SimulateOptions o{.level = c.level, .policy = c.policy, .maxSeconds = 60};
    const SimulateResult r = Simulate(*fresh.world, o);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.gold, c.gold);
    EXPECT_EQ(r.deaths, c.deaths);
    EXPECT_EQ(UserManager::Instance().CurLevel(), c.level);
  }
}

// The attack comes at 2.2 + 3.5 = 5.7 s and the character is safe from 4.2 s, which leaves a
// margin of 1.5 s. An attack that finds the character outside is still counted, but gives no
// margin at all rather than a zero.
TEST(SimulateRuns, MarginIsTheTimeInShelterBeforeEachAttack) {
  struct Case {
    const char* policy;
    int attacks;
    std::optional<double> margin;
  };
  // Fixture level 1: safe at about 4.2 s; the boss's cue at 2.2 s, its attack 3.5 s later.
  const Case cases[] = {{"bot", 1, 1.5}, {"run", 1, std::nullopt}};  // never touching: caught outside
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    PlayField fresh;
    // With level 2 unlocked, level 1 runs without its guide, so the policy that never touches
    // reaches the attack instead of being held.
    UserManager::Instance().SetUnlockLevelIndex(2);
    const SimulateResult r = Simulate(*fresh.world, {.level = 1, .policy = c.policy, .maxSeconds = 60});
    EXPECT_EQ(r.attacks, c.attacks);
    // Has to be fatal: the comparison below reads the optional's value, which must not happen when
    // it is empty.
    ASSERT_EQ(r.minMargin.has_value(), c.margin.has_value());
    if (c.margin) {
      EXPECT_NEAR(*r.minMargin, *c.margin, 0.05);
    }
  }
}

// tests/fixtures/choice-levels: level 1 has a cue at 10 (it fires at 10.8) and two shelters,
// safe from 14.8 to 19.2 and from 22.3; level 2's second shelter is out of reach.
const std::vector<std::filesystem::path> kChoiceRoots = {ORVANE_FIXTURES "/choice-levels", ORVANE_FIXTURES "/screens",
                                                         ORVANE_FIXTURES "/game", ORVANE_ASSETS};

// At 5 units a second, a frame of 0.02 s moves the character 0.1 units. An event can therefore be
// logged up to one frame's travel off its exact place, which is why positions are compared within
// 0.11.
TEST(SimulateRuns, CuesSafetyAndAttacksAreLoggedAlongTheTrack) {
  testsupport::TempAssets data;
  std::string error;
  const std::optional<SimulateResult> r =
      SimulateLevel({.level = 1, .policy = "bot", .frameSeconds = 0.02f}, kChoiceRoots, data.root(), &error);
  ASSERT_TRUE(r.has_value()) << error;
  ASSERT_EQ(r->cues.size(), 1u);
  EXPECT_NEAR(r->cues[0], 10.8, 0.11);
  ASSERT_EQ(r->stretches.size(), 2u);  // both shelters passed, the second after the attack
  EXPECT_NEAR(r->stretches[0].from, 14.8, 0.11);
  EXPECT_NEAR(r->stretches[0].to, 19.2, 0.11);
  EXPECT_TRUE(r->stretches[0].left);
  EXPECT_NEAR(r->stretches[0].movingSeconds, 0.88, 0.03);  // 4.4 units at 5 a second, the hold aside
  EXPECT_NEAR(r->stretches[1].from, 22.3, 0.11);
  ASSERT_EQ(r->attacksSeen.size(), 1u);
  // An index into the stretches above, so 0 is the first shelter; -1 stands for an attack met
  // outside all of them.
  EXPECT_EQ(r->attacksSeen[0].stretch, 0);
  EXPECT_NEAR(r->attacksSeen[0].at, 14.8, 0.11);  // where the reference player stopped
  // From the cue at 10.8 to safety at 14.8 is 4 units, or 0.8 s of running. The attack follows the
  // cue by 3.5 s, so 2.7 s are left.
  EXPECT_NEAR(r->attacksSeen[0].margin, 2.7, 0.1);
  // With a single attack, the smallest margin is that attack's own.
  EXPECT_DOUBLE_EQ(*r->minMargin, r->attacksSeen[0].margin);
  // Never touching: met outside any shelter.
  const std::optional<SimulateResult> run =
      SimulateLevel({.level = 2, .policy = "run", .frameSeconds = 0.02f}, kChoiceRoots, data.root(), &error);
  ASSERT_TRUE(run.has_value()) << error;
  ASSERT_EQ(run->attacksSeen.size(), 1u);
  EXPECT_EQ(run->attacksSeen[0].stretch, -1);
  EXPECT_NEAR(run->attacksSeen[0].at, 28.3, 0.11);  // 17.5 units of running after the cue
}

// The far shelter's margin follows from the layout: from the cue at 10.8 to 22.3 is 11.5 units, or
// 2.3 s at 5 units a second, and 3.5 - 2.3 = 1.2 s remain. Passing the near shelter when the next
// one is too far means death in the open.
TEST(SimulateRuns, PassingAShelterStopsInTheNextOne) {
  struct Case {
    const char* name;
    int level;
    // Cues are counted from 1. The levels here have a single cue, so 2 names none and changes
    // nothing.
    int pass;
    const char* result;
    int stretch;  // where the attack found the character
    double margin;
  };
  const Case cases[] = {
      // Level 3 is level 1's layout with a coin; on the guided level 1 the guide keeps the
      // character in the near shelter while the boss is out.
      {"the far shelter in reach", 3, 1, "win", 1, 1.2},
      {"the guided first level: the near shelter whatever the line", 1, 1, "win", 0, 2.7},
      {"no such cue: the near shelter as ever", 1, 2, "win", 0, 2.7},
      {"the far shelter out of reach", 2, 1, "dead", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A data folder for each case, so that no profile is carried from one run into the next.
    testsupport::TempAssets data;
    std::string error;
    const std::optional<SimulateResult> r =
        SimulateLevel({.level = c.level, .policy = "bot", .frameSeconds = 0.02f, .passShelterAtCue = c.pass},
                      kChoiceRoots, data.root(), &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->result, c.result);
    // Fatal, because the lines below index the first attack.
    ASSERT_EQ(r->attacksSeen.size(), 1u);
    EXPECT_EQ(r->attacksSeen[0].stretch, c.stretch);
    EXPECT_NEAR(r->attacksSeen[0].margin, c.margin, 0.1);
  }
}

TEST(SimulateLevel, PlaysInAWorldOfItsOwnOrSaysWhyNot) {
  testsupport::TempAssets data, empty;
  std::string error;
  const std::optional<SimulateResult> r =
      SimulateLevel({.level = 2, .policy = "run", .maxSeconds = 60}, kRoots, data.root(), &error);
  ASSERT_TRUE(r.has_value()) << error;
  EXPECT_EQ(r->result, "win");
  EXPECT_EQ(r->gold, 3);
  // A root without any files has no start scene: the call returns nothing and the error names the
  // scene it wanted.
  EXPECT_FALSE(SimulateLevel({}, {empty.root()}, data.root(), &error).has_value());
  EXPECT_NE(error.find("Scenes/Main"), std::string::npos);
}

// Simulate returns at the moment of death and leaves the World running, so the test can step it
// further. The two steps bracket the delay: no panel at 2.9 s, the panel at 3.1 s.
TEST_F(SimulateTest, DeathBringsTheRevivePanelThreeSecondsLater) {
  UserManager::Instance().SetUnlockLevelIndex(2);
  const SimulateResult r = Simulate(world, {.level = 1, .policy = "run", .maxSeconds = 60});
  ASSERT_EQ(r.result, "dead");
  EXPECT_NEAR(r.seconds, 5.7, 0.2);  // the attack begins 3.5 s after the boss's cue at 2.2 s
  world.RunFor(2.9);
  EXPECT_FALSE(UIManager::Instance().IsPanelShow("RevivePanel"));
  world.RunFor(0.2);
  EXPECT_TRUE(UIManager::Instance().IsPanelShow("RevivePanel"));
}

// Both flags must already be down when Simulate returns, before the panel is due; only then is the
// World stepped past the three seconds.
TEST_F(SimulateTest, WinStopsTheRunAndBringsTheWinPanelThreeSecondsLater) {
  const SimulateResult r = Simulate(world, {.level = 2, .policy = "bot", .maxSeconds = 60});
  ASSERT_EQ(r.result, "win");
  EXPECT_FALSE(GameManager::isStart);
  EXPECT_FALSE(GameManager::isMove);
  world.RunFor(3.1);
  EXPECT_TRUE(UIManager::Instance().IsPanelShow("WinPanel"));
}

// Seconds are written with two decimals in both forms, so 19.234 becomes 19.23.
TEST(SimulateFormat, JsonAndPlainLines) {
  SimulateOptions o{.level = 7, .policy = "bot"};
  SimulateResult r{.result = "win", .gold = 4, .deaths = 0, .seconds = 19.234};
  EXPECT_EQ(FormatResult(o, r, true),
            R"({"level":7,"policy":"bot","result":"win","gold":4,"deaths":0,"seconds":19.23})");
  EXPECT_EQ(FormatResult(o, r, false), "level 7, policy bot: win after 19.23 s, gold 4, deaths 0");

  // Texts are escaped, whatever a caller passes.
  o.policy = "b\"o\\t\n";
  // The double nearest to 0.005 lies slightly above it, so two decimals round it up to 0.01 and
  // not down to 0.
  r.seconds = 0.005;
  // Parsing throws on malformed JSON, so a quote, backslash or line break written raw would fail
  // here; equality then shows that the text survives the round trip.
  const nlohmann::json parsed = nlohmann::json::parse(FormatResult(o, r, true));
  EXPECT_EQ(parsed.at("policy"), o.policy);
  EXPECT_EQ(parsed.at("result"), "win");
  EXPECT_DOUBLE_EQ(parsed.at("seconds").get<double>(), 0.01);
}

TEST_F(SimulateTest, TheRunStartsThroughTheMainScreensStartButton) {
  std::vector<std::string> notes;
  // Set before the run, since the event is sent while the start button is being pressed. Events
  // with fewer than two fields are passed over; the second field of the others must hold a string,
  // or std::get throws.
  world.System<NotableEvents>().SetListener([&](std::string_view, const NotableEvents::Fields& f) {
    if (f.size() > 1) notes.push_back(std::get<std::string>(f[1].second));
  });
  const SimulateResult r = Simulate(world, {.level = 2, .policy = "run", .maxSeconds = 60});
  ASSERT_EQ(r.result, "win");
  EXPECT_TRUE(r.problem.empty());
  // Compares the whole list, so a second press or another event with two fields would fail too.
  EXPECT_EQ(notes, std::vector<std::string>{"StarGame_2"}) << "the start button's analytics event";
  engine::SceneObject* start = world.Find("Canvas")->Find("MainPanel/StartBtn");
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(start->activeSelf()) << "the main screen in its running look";
  EXPECT_EQ(world.Find("Canvas")->Find("MainPanel/Level/LevelNumTXT")->GetComponent<engine::ui::Text>()->text(), "2");
}

TEST(SimulateCommand, AStartSceneWithoutAPressableStartIsReportedNotPlayed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written over the screens
    const char* says;
  };
  // In the last case both levels are broken, one with a value of the wrong type and one with text
  // that does not parse. The search goes down from the level asked for, so an intact level 1 would
  // have been played in place of level 2.
  const Case cases[] = {
      {"no start scene", {{"Scenes/Main.scene", "{"}}, "No start scene: Scenes/Main"},
      {"no main screen", {{"Config/UI/MainPanel.asset", "[]"}}, "no main screen came up"},
      {"a start button that cannot be pressed",
       {{"Prefabs/UI/MainPanel.prefab", R"({"name": "MainPanel", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "MainPanel"}],
          "children": [{"name": "StartBtn", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Button", "interactable": false}]}]})"}},
       "its start button is not interactable"},
      {"no play field",
       {{"Scenes/Main.scene", R"({"roots": [{"name": "Main", "components": [{"type": "Main"}]},
          {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}]}]})"}},
       "the start scene has no play field"},
      {"no track for the level",
       {{"Config/Level/00001.asset", R"({"endPositionX": "far"})"}, {"Config/Level/00002.asset", "{"}},
       "Level 2 cannot be played: no usable level configuration at or below Config/Level/00002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempAssets overlay, data;
    for (const auto& [path, text] : c.files) overlay.Write(path, text);
    std::vector<std::filesystem::path> roots = kRoots;
    // The overlay goes first so that its files are found ahead of those with the same path in the
    // roots behind it.
    roots.insert(roots.begin(), overlay.root());
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulateCommand({.level = 2, .policy = "run"}, {.assetRoots = roots, .dataDir = data.root()}, true,
                                 out, err),
              1);
    // Failures go to the error stream alone, so a caller reading the output for a result never
    // gets half of one.
    EXPECT_TRUE(out.str().empty());
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

#ifdef ORVANE_BINARY
// Code 2 is for arguments that are refused before play, including an asset folder that does not
// exist; 0 is for a run that was played, or for the help text.
TEST(SimulateCommand, ExitCodesOfTheExecutable) {
  struct Case {
    std::string args;
    int code;
  };
  std::string assets;
  // The option is repeated once for each root, in the same order as the list.
  for (const auto& root : kRoots) assets += " --assets " + root.string();
  const Case cases[] = {
      {"simulate --level 2 --policy run --json" + assets, 0},
      {"simulate --level 1 --policy bot" + assets, 0},
      {"simulate --level 0 --policy bot" + assets, 2},
      {"simulate --level 1 --policy fly" + assets, 2},
      {"simulate --policy bot" + assets, 2},
      {"simulate --level 1 --policy bot --assets /no/such/folder", 2},
      {"simulate --level 1 --policy bot --max-seconds 0" + assets, 2},
      {"simulate --level 1 --policy bot --max-seconds soon" + assets, 2},
      {"simulate --level 1 --policy bot --max-seconds 1e9" + assets, 2},  // past a day: would run until killed
      {"simulate --level 1 --policy bot --pass-shelter 1" + assets, 0},
      {"simulate --level 1 --policy bot --pass-shelter 0" + assets, 2},
      {"simulate --help", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(testsupport::ExitCode(std::string(ORVANE_BINARY) + " " + c.args), c.code) << c.args;
}

// The cap of 2 s falls well before the win, so the run can only end by it.
TEST(SimulateCommand, MaxSecondsEndsTheRunAsATimeout) {
  // Level 1 takes the reference player about 19 s to win.
  std::string cmd = std::string(ORVANE_BINARY) + " simulate --level 1 --policy bot --json --max-seconds 2";
  for (const auto& root : kRoots) cmd += " --assets " + root.string();
  // Only standard output comes through the pipe; log lines on the error stream are dropped.
  cmd += " 2>/dev/null";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // A zero status means the program exited with 0: running out of time is a result, not a failure.
  ASSERT_EQ(::pclose(pipe), 0);
  // The parser accepts one JSON value and nothing after it but white space, so extra text on
  // standard output would fail the test.
  const nlohmann::json line = nlohmann::json::parse(out);
  EXPECT_EQ(line.at("result"), "timeout");
  EXPECT_NEAR(line.at("seconds").get<double>(), 2, 0.02);
}
#endif

}  // namespace
}  // namespace Orvane
