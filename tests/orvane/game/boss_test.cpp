/*
 * Checks the boss's show-and-attack cycle on a loaded play field, from the IS_BOSS_SHOW post to
 * the hiding that ends it. The fixture posts the show and returns its time as the zero point;
 * tests then run the world to offsets from it and compare the layer's state, the animator flags,
 * the light and the IS_BOSS_ATK values gathered by an AttackLog, which is created ahead of the
 * show it observes. Later tests disturb the cycle with a new run, a second show, a toggled layer,
 * a held track or an incomplete boss template.
 */
#include "orvane/game/boss_layer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/effects.h"
#include "orvane/core/timer_manager.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/game/play_field.h"

namespace {

using Orvane::GameManager;
using playfield::AttackLog;
using playfield::PlayFieldTest;

class BossTest : public PlayFieldTest {
 protected:
  // Dereferences BossTrans() unchecked, so it needs a loaded boss; with no template that pointer
  // is null and must be compared directly.
  engine::SceneObject& boss() { return bossLayer().BossTrans()->object(); }
  engine::Animator& animator() { return *bossLayer().BossAnimator(); }
  // Reads the state through the whole parent chain, so the light also counts as off while the boss
  // or its layer is inactive.
  bool lightOn() { return bossLayer().BossLight()->activeInHierarchy(); }
  float rain() { return world.Find("RainPrefab2D")->GetComponent<engine::Rain2D>()->intensity(); }
  /// Posts IS_BOSS_SHOW as leaving a "BossShow" zone does; returns the time of the post.
  double Show() {
    Orvane::EventBus::Instance().Post(Orvane::EventCMD::IS_BOSS_SHOW, true);
    return now();
  }
  /// The IS_BOSS_ATK values posted so far.
  static std::vector<bool> Values(const AttackLog& log) {
    std::vector<bool> out;
    for (const AttackLog::Post& p : log.posts) out.push_back(p.isATK);
    return out;
  }
};

TEST_F(BossTest, TheBossIsLoadedHiddenBelowItsLayer) {
  Load();
  engine::SceneObject& layer = *world.Find("BossLayer");
  ASSERT_EQ(layer.childCount(), 1u);
  EXPECT_EQ(&boss(), layer.child(0));
  EXPECT_EQ(boss().name(), "Boss_4001001");
  EXPECT_FALSE(boss().activeSelf());
  EXPECT_EQ(boss().transform().localPosition(), (engine::Vec3{0, -7, 0}));
  EXPECT_FALSE(bossLayer().IsBossShow());
  bossLayer().InitRoleObject();
  EXPECT_EQ(layer.childCount(), 1u);
}

// ---- one cycle -----------------------------------------------------------------------------

struct Moment {
  double at;  // seconds after the IS_BOSS_SHOW post
  // Compared with IsBossShow(), not with the object's active flag: at 6.65 s it is false while the
  // boss object is still active with Hide set.
  bool shown;
  bool hide;
  bool atk;
  bool light;
  std::vector<bool> posts;  // IS_BOSS_ATK values posted by then
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.at << " s"; }

TEST_F(BossTest, OneCycleFollowsItsTimeline) {
  Load();
  AttackLog log(world);
  const double t0 = Show();
  EXPECT_TRUE(boss().activeSelf());
  // The samples sit about 0.05 s on either side of each change, so a step that comes early or late
  // fails at a known row. ATK turns on between 2.45 and 2.55, the light and the first post come
  // between 3.45 and 3.55, and both flags go off with the second post between 6.45 and 6.55.
  // Hiding is a separate step, done by 6.65.
  const std::vector<Moment> timeline = {
      {0.1, true, false, false, false, {}},
      {0.45, true, false, false, false, {}},
      {2.45, true, false, false, false, {}},
      {2.55, true, false, true, false, {}},
      {3.45, true, false, true, false, {}},
      {3.55, true, false, true, true, {true}},
      {6.45, true, false, true, true, {true}},
      {6.55, true, false, false, false, {true, false}},
      {6.65, false, true, false, false, {true, false}},
  };
  for (const Moment& m : timeline) {
    SCOPED_TRACE(::testing::PrintToString(m));
    RunUntil(t0, m.at);
    EXPECT_EQ(bossLayer().IsBossShow(), m.shown);
    EXPECT_TRUE(boss().activeSelf()) << "a hiding boss stays active";
    EXPECT_EQ(animator().GetBool("Hide"), m.hide);
    EXPECT_EQ(animator().GetBool("ATK"), m.atk);
    EXPECT_EQ(lightOn(), m.light);
    EXPECT_EQ(Values(log), m.posts);
  }
  ASSERT_EQ(log.posts.size(), 2u);
  EXPECT_NEAR(log.posts[0].time - t0, 3.5, 0.02);
  EXPECT_NEAR(log.posts[1].time - t0, 6.5, 0.02);
}

TEST_F(BossTest, TheRainRisesWithTheBossAndFallsWhenItHides) {
  Load();
  const float before = rain();
  const double t0 = Show();
  RunUntil(t0, 1.1);
  EXPECT_FLOAT_EQ(rain(), 0.4f);
  // Hiding starts near 6.6 s, so at 6.65 s the fall has only begun; it is done half a second
  // later, near 7.1 s, and 7.2 s reads the resting value.
  RunUntil(t0, 6.65);
  EXPECT_GT(rain(), 0.13f) << "falls over half a second";
  RunUntil(t0, 7.2);
  EXPECT_FLOAT_EQ(rain(), 0.13f);
  EXPECT_FLOAT_EQ(before, 0.13f);
}

class AttackVictimTest : public BossTest, public ::testing::WithParamInterface<bool> {};

// The attack begins 3.5 s after the show, so 3.45 and 3.55 s bracket the moment of the kill, and
// the run flag may survive it only if the character is safe. The panel is checked at 6.6 s, after
// the attack's end at 6.5 s, when IsBossAttacking() has to be false in both cases.
TEST_P(AttackVictimTest, TheAttackKillsAnUnsafeRunningCharacterAndSparesASafeOne) {
  const bool safe = GetParam();
  Load();
  StartRun();
  player().SetIsSafety(safe);
  const double t0 = Show();
  RunUntil(t0, 3.45);
  EXPECT_TRUE(GameManager::isStart);
  RunUntil(t0, 3.55);
  EXPECT_EQ(GameManager::isStart, safe);
  RunUntil(t0, 6.6);
  EXPECT_EQ(Shown("RevivePanel"), !safe);
  EXPECT_FALSE(player().IsBossAttacking());
}

INSTANTIATE_TEST_SUITE_P(Safety, AttackVictimTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Safe" : "Unsafe"; });

// ---- the guided first level ------------------------------------------------------------------

struct GuideCase {
  const char* name;
  int unlocked;
  // When IS_BOSS_ATK true is posted, the guide holding the track from 3.4 s to 4.9 s.
  double attackFrom, attackTo;
};

void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

class GuideWaitTest : public BossTest, public ::testing::WithParamInterface<GuideCase> {};

// The track is held from 3.4 s, just before the attack is due at 3.5 s, until 4.9 s. On level 1
// the post must come after the release, between 4.9 and 5.0 s; with level 2 unlocked it comes at
// 3.5 s in spite of the hold.
TEST_P(GuideWaitTest, TheAttackWaitsWhileTheGuideHoldsTheTrackOnlyOnTheGuidedLevel) {
  const GuideCase& c = GetParam();
  Load(c.unlocked);
  AttackLog log(world);
  const double t0 = Show();
  RunUntil(t0, 3.4);
  manager().moveSpeed = 0;  // the guide came up
  RunUntil(t0, 4.9);
  // True in both cases: the wait delays the IS_BOSS_ATK post but not the light or the ATK flag,
  // which are on by now although level 1 has posted nothing yet.
  EXPECT_TRUE(lightOn());
  EXPECT_TRUE(animator().GetBool("ATK"));
  manager().moveSpeed = 1;  // the guide closed
  RunUntil(t0, 5.1);
  ASSERT_EQ(Values(log), (std::vector<bool>{true}));
  const double attack = log.posts[0].time - t0;
  EXPECT_GE(attack, c.attackFrom - 0.02);
  EXPECT_LE(attack, c.attackTo + 0.02);

  manager().moveSpeed = 0;  // held again later in the cycle: no further delay
  RunUntil(t0, attack + 3.2);
  ASSERT_EQ(Values(log), (std::vector<bool>{true, false}));
  // The three seconds count from the actual start of the attack and not from the show: a start at
  // 4.95 s gives an end at 7.95 s.
  EXPECT_NEAR(log.posts[1].time - log.posts[0].time, 3.0, 0.02);
  EXPECT_FALSE(lightOn());
}

INSTANTIATE_TEST_SUITE_P(Levels, GuideWaitTest,
                         ::testing::Values(GuideCase{"GuidedLevelWaits", 1, 4.9, 5.0},
                                           GuideCase{"LaterLevelDoesNotWait", 2, 3.5, 3.5}),
                         [](const ::testing::TestParamInfo<GuideCase>& info) { return std::string(info.param.name); });

// ---- resets and repeated shows ---------------------------------------------------------------

TEST_F(BossTest, ANewRunDuringACycleHidesTheBossButTheCycleStillEnds) {
  Load();
  AttackLog log(world);
  const double t0 = Show();
  RunUntil(t0, 4.0);
  // At 4.0 s the attack is under way, as it lasts from 3.5 to 6.5 s. The reset hides the boss at
  // once but leaves the rest of the cycle scheduled, which is why the false post still arrives
  // below.
  manager().GameStart();
  EXPECT_FALSE(boss().activeSelf());
  EXPECT_FALSE(bossLayer().IsBossShow());
  EXPECT_TRUE(animator().GetBool("Hide"));

  // The boss is shown again before the first cycle ends; that cycle's end still hides it.
  RunUntil(t0, 6.0);
  Show();
  EXPECT_FALSE(animator().GetBool("Hide"));
  RunUntil(t0, 6.55);
  EXPECT_EQ(Values(log), (std::vector<bool>{true, false}));
  EXPECT_TRUE(bossLayer().IsBossShow());
  RunUntil(t0, 6.65);
  EXPECT_FALSE(bossLayer().IsBossShow());
  EXPECT_TRUE(animator().GetBool("Hide"));
  // The second cycle runs on: its attack begins 3.5 s after its show.
  RunUntil(t0, 9.55);
  EXPECT_EQ(Values(log), (std::vector<bool>{true, false, true}));
}

TEST_F(BossTest, ShowingAHidingBossReversesTheHidingAndStartsANewCycle) {
  Load();
  AttackLog log(world);
  const double t0 = Show();
  RunUntil(t0, 7.0);
  ASSERT_TRUE(animator().GetBool("Hide"));
  ASSERT_EQ(log.posts.size(), 2u);

  const double t1 = Show();
  EXPECT_FALSE(animator().GetBool("Hide"));
  EXPECT_TRUE(bossLayer().IsBossShow());
  RunUntil(t1, 3.55);
  EXPECT_EQ(Values(log), (std::vector<bool>{true, false, true}));
}

struct PendingCase {
  const char* name;
  bool layerActiveAtShow;
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class PendingStartTest : public BossTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingStartTest, TogglingTheLayerCancelsAPendingAttack) {
  Load();
  AttackLog log(world);
  engine::SceneObject& layer = *world.Find("BossLayer");
  if (!GetParam().layerActiveAtShow) layer.SetActive(false);
  const double t0 = now();
  bossLayer().BossShow(true);  // schedules the attack under "BossATKTime"
  RunUntil(t0, 0.2);
  if (GetParam().layerActiveAtShow) layer.SetActive(false);
  layer.SetActive(true);
  // Runs past 3.5 s, when an attack that had not been cancelled would have posted its first value.
  RunUntil(t0, 4.0);
  EXPECT_TRUE(log.posts.empty());
  EXPECT_FALSE(animator().GetBool("ATK"));
}

INSTANTIATE_TEST_SUITE_P(Toggles, PendingStartTest,
                         ::testing::Values(PendingCase{"DisabledAndEnabled", true}, PendingCase{"EnabledOnly", false}),
                         [](const ::testing::TestParamInfo<PendingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BossTest, TwoShowsACycleApartRunTwoInterleavedCycles) {
  Load();
  AttackLog log(world);
  const double t0 = Show();
  RunUntil(t0, 1.0);
  Show();
  RunUntil(t0, 8.0);
  // The attacks overlap without merging: the first lasts from 3.5 to 6.5 s and the second from 4.5
  // to 7.5 s, so both starts come before both ends, and indices 1 and 3 belong to the second
  // cycle.
  ASSERT_EQ(Values(log), (std::vector<bool>{true, true, false, false}));
  EXPECT_NEAR(log.posts[1].time - t0, 4.5, 0.02);
  EXPECT_NEAR(log.posts[3].time - t0, 7.5, 0.02);
}

// ---- a cycle outliving the run ---------------------------------------------------------------

TEST_F(BossTest, ACycleThatOutlivesADeathKillsNoOneAndBringsNoSecondPanel) {
  Load();
  StartRun();
  const double t0 = Show();
  RunUntil(t0, 1.0);
  Show();  // a second cycle, attacking at 4.5 s
  RunUntil(t0, 3.55);
  ASSERT_FALSE(GameManager::isStart) << "the first attack killed the unsafe character";
  RunUntil(t0, 6.55);
  ASSERT_TRUE(Shown("RevivePanel"));
  // Closes the panel by hand, so that one found open at 8.0 s would have to come from the second
  // attack. A death at its start, 4.5 s, would bring the panel about three seconds later, near 7.5
  // s.
  Orvane::UIManager::Instance().HidePanel("RevivePanel", false, 0);
  RunUntil(t0, 8.0);
  EXPECT_FALSE(Shown("RevivePanel")) << "the second attack found no run to end";
  EXPECT_FALSE(Shown("GameFailedPanel"));
}

// ---- missing content -----------------------------------------------------------------------

TEST_F(BossTest, AMissingBossTemplateIsReportedOnceAndShowingItReportsOnce) {
  // The ID has to be in place before Load(), which looks the template up and logs its absence; the
  // capture is opened first for the same reason.
  Orvane::UserManager::Instance().SetBossID(4009999);
  engine::LogCapture log;
  Load();
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains("Prefabs/BossSpine/4009999"));
  EXPECT_EQ(bossLayer().BossTrans(), nullptr);

  log.Clear();
  manager().GameStart();
  EXPECT_EQ(playfield::Errors(log), 0u);

  AttackLog attacks(world);
  Show();
  Run(4.0);
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(attacks.posts.empty());
}

TEST_F(BossTest, ABossWithoutLightStillAttacksAndReportsEachLightStep) {
  // Replaces the boss template with one that has an Animator but no Light child; it must be
  // written before Load() reads it.
  overlay.Write("Prefabs/BossSpine/4001001.prefab", R"({"name": "Boss", "components": [{"type": "Animator"}]})");
  Load();
  engine::LogCapture log;
  AttackLog attacks(world);
  const double t0 = Show();
  RunUntil(t0, 7.0);
  EXPECT_EQ(Values(attacks), (std::vector<bool>{true, false}));
  EXPECT_EQ(playfield::Errors(log), 2u);  // light on, light off
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"Light\""), 2u);
}

TEST_F(BossTest, ABossWithoutAnimatorIsNotResetAndReportsIt) {
  overlay.Write("Prefabs/BossSpine/4001001.prefab",
                R"({"name": "Boss", "children": [{"name": "Light", "active": false}]})");
  Load();
  engine::LogCapture log;
  bossLayer().UpdateLayer();
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains("Animator"));
}

}  // namespace
