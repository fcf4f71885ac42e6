/*
 * Plays the character through attacks, zone contacts, touches, deaths, revivals and wins on the
 * loaded play field, and checks run flags, animator, safety and panels. A test sets the profile,
 * loads the scene, and usually starts a run, which raises two static flags and posts an event.
 * Input then comes as bus posts, direct calls to the player's trigger handlers, real physics
 * contacts or queued touches. Flags and safety change within the call, so they are checked at
 * once; the animator's state is read after a frame, and panels after their delay in game time.
 */
#include "orvane/game/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/effects.h"
#include "orvane/game/barriers.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/game/play_field.h"

namespace {

using Orvane::GameManager;
using Orvane::RoleState;
using playfield::PlayFieldTest;

// ---- the attack ----------------------------------------------------------------------------

struct AttackCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Written straight into the player before the attack, without crossing any zone edge.
  bool safe;
  bool runStarted;
  // Drives three checks: the "dead" state, the fall of isStart and the later revive panel.
  bool dies;
  bool attackRemembered;  // IsBossAttacking afterwards
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the struct; a
// failing row is then printed by name instead of as raw bytes.
void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

class AttackStartTest : public PlayFieldTest, public ::testing::WithParamInterface<AttackCase> {};

// Of the four mixes of safe and started, just the unsafe character in a run dies, and that is also
// the one row where the attack is not remembered.
TEST_P(AttackStartTest, KillsOnlyAnUnsafeCharacterDuringARun) {
  const AttackCase& c = GetParam();
  Load();
  // Skipping this leaves isStart false, as the fixture's constructor set it.
  if (c.runStarted) StartRun();
  player().SetIsSafety(c.safe);
  Attack(true);
  // The death is decided inside the post, but the animator needs a frame to reach its "dead"
  // state.
  world.Frame(playfield::kFrame);

  EXPECT_EQ(player().IsBossAttacking(), c.attackRemembered);
  EXPECT_EQ(roleAnimator().CurrentState() == "dead", c.dies);
  // For "UnsafeDuringRun" this is true && !true, so the flag must have fallen; for "SafeDuringRun"
  // it is true && !false, so the run goes on.
  EXPECT_EQ(GameManager::isStart, c.runStarted && !c.dies);
  // The revive panel is due three seconds after a death. The surviving rows wait just as long,
  // which shows that no late panel comes for them.
  Run(3.1);
  EXPECT_EQ(Shown("RevivePanel"), c.dies);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttackStartTest,
                         ::testing::Values(AttackCase{"SafeDuringRun", true, true, false, true},
                                           AttackCase{"UnsafeDuringRun", false, true, true, false},
                                           // A cycle that outlives a win or a death: no run, so no second death.
                                           AttackCase{"UnsafeWithoutRun", false, false, false, true},
                                           AttackCase{"SafeWithoutRun", true, false, false, true}),
                         [](const ::testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

// The end of an attack clears the memory of it even for an unsafe character, and kills no one.
TEST_F(PlayFieldTest, AttackEndIsRememberedWhatever) {
  Load();
  StartRun();
  player().SetIsSafety(true);
  Attack(true);
  EXPECT_TRUE(player().IsBossAttacking());
  // Drops safety through the setter, not through an "Out" zone, so no edge is crossed and the
  // attack does not kill here.
  player().SetIsSafety(false);
  Attack(false);
  EXPECT_FALSE(player().IsBossAttacking());
  EXPECT_TRUE(GameManager::isStart);
}

// ---- death and revival ---------------------------------------------------------------------

TEST_F(PlayFieldTest, DeathBringsTheRevivePanelAfterThreeSecondsAndASecondDeathTheFailedPanel) {
  Load();
  StartRun();
  Attack(true);  // not safe
  EXPECT_FALSE(GameManager::isStart);
  EXPECT_TRUE(GameManager::isMove) << "death leaves the finger state alone";
  // 2.9 and then 0.2 more seconds put the two checks on either side of the three-second delay.
  Run(2.9);
  EXPECT_FALSE(Shown("RevivePanel"));
  Run(0.2);
  EXPECT_TRUE(Shown("RevivePanel"));
  EXPECT_FALSE(Shown("GameFailedPanel"));

  // The revive panel closes (the offer is used) and the advertisement revives the character.
  manager().reviveCount = true;
  // Shown asks just whether an object of that name can be found, so the panel has to be gone
  // before the second death; otherwise the last check would see the old one.
  Orvane::UIManager::Instance().HidePanel("RevivePanel", false, 0);
  Revive();
  // Ends the attack that killed, so that the one below is a new start.
  Attack(false);
  world.Frame(playfield::kFrame);
  EXPECT_EQ(roleAnimator().CurrentState(), "run");

  // reviveCount is already true, so this death leads to the failed panel and offers no second
  // revival.
  Attack(true);  // dies again
  EXPECT_FALSE(GameManager::isStart);
  Run(3.1);
  EXPECT_TRUE(Shown("GameFailedPanel"));
  EXPECT_FALSE(Shown("RevivePanel"));
}

// One contact and its delayed result, described by two conditions that are polled frame by frame
// and the time that must lie between them.
struct ContactDelayCase {
  const char* name;
  // The name given to the zone object; the player chooses what a contact does by it.
  const char* zone;
  bool leave;  // the zone moves away after the contact began: the contact ends
  bool attack;  // an attack is under way (the character is safe when it begins)
  std::function<bool(PlayFieldTest&)> decided;  // the contact's step has run
  // The delayed result can be seen; polled until it holds or the wait runs out.
  std::function<bool(PlayFieldTest&)> followed;
  // Game seconds from the first frame where `decided` holds to the first where `followed` holds.
  double delay;
};

void PrintTo(const ContactDelayCase& c, std::ostream* os) { *os << c.name; }

class ContactDelayTest : public PlayFieldTest, public ::testing::WithParamInterface<ContactDelayCase> {};

// A real trigger contact is delivered in a fixed step, before the frame's timer pass; what it
// schedules still comes its whole delay after that frame.
TEST_P(ContactDelayTest, WhatAContactSchedulesComesExactlyItsDelayLater) {
  const ContactDelayCase& c = GetParam();
  Load();
  StartRun();
  GameManager::isMove = false;  // a finger holds the track: only the zone below meets the character
  // Must come before the attack, which would otherwise kill at once and leave nothing for the
  // "Out" contact to decide.
  player().SetIsSafety(true);
  if (c.attack) Attack(true);
  engine::SceneObject& zone = ZoneOnCharacter(c.zone);
  // The fixed step in this frame begins the contact.
  world.Frame(playfield::kFrame);
  // Needed for a zone that acts when its contact ends: the move lets a later fixed step report the
  // end.
  if (c.leave) zone.transform().SetPosition({100, 0, 0});
  while (!c.decided(*this) && now() < 1) world.Frame(playfield::kFrame);
  // The loop above gives up at one second of game time, so a contact that never acts fails here
  // and does not hang the test.
  ASSERT_TRUE(c.decided(*this));
  // Read after the frame that carried the contact, so the delay is counted from the end of that
  // frame.
  const double decidedAt = now();
  while (!c.followed(*this) && now() < decidedAt + c.delay + 1) world.Frame(playfield::kFrame);
  ASSERT_TRUE(c.followed(*this));
  // Both times are frame times, so 3 seconds is 180 frames and 3.5 seconds is 210. The tolerance
  // is far below one frame (about 0.0167), so a timer that already counted the contact's own frame
  // would come one frame early and fail.
  EXPECT_NEAR(now() - decidedAt, c.delay, 1e-6);
}

// "Out" turns the safe character unsafe during an attack, which is a death; "End" wins; "BossShow"
// acts on leaving, so it is the row that moves its zone away.
INSTANTIATE_TEST_SUITE_P(
    Contacts, ContactDelayTest,
    ::testing::Values(ContactDelayCase{"DeathOnLeavingSafety", "Out", false, true,
                                       [](PlayFieldTest&) { return !GameManager::isStart; },
                                       [](PlayFieldTest& t) { return t.Shown("RevivePanel"); }, 3},
                      ContactDelayCase{"ReachingTheEnd", "End", false, false,
                                       [](PlayFieldTest&) { return !GameManager::isStart; },
                                       [](PlayFieldTest& t) { return t.Shown("WinPanel"); }, 3},
                      ContactDelayCase{"PassingTheBossCue", "BossShow", true, false,
                                       [](PlayFieldTest& t) { return t.bossLayer().IsBossShow(); },
                                       [](PlayFieldTest& t) { return t.bossLayer().BossLight()->activeSelf(); }, 3.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The effect is switched on within the revive post and switched off by a timer.
TEST_F(PlayFieldTest, RevivalShowsTheResurgenceEffectForOneSecond) {
  Load();
  StartRun();
  Attack(true);
  // Waits past the revive panel's delay, so that the revival comes when a player could ask for it.
  Run(3.1);
  engine::SceneObject& effect = *player().ResurgenceEffect();
  EXPECT_FALSE(effect.activeSelf());

  Revive();
  EXPECT_TRUE(effect.activeSelf());
  EXPECT_TRUE(roleAnimator().GetBool("isStart"));
  EXPECT_FALSE(roleAnimator().GetBool("isDown"));
  // 0.95 and then 0.1 more seconds enclose the one-second life of the effect.
  Run(0.95);
  EXPECT_TRUE(effect.activeSelf());
  Run(0.1);
  EXPECT_FALSE(effect.activeSelf());
}

// Neither half of a tap may reach a dead character: the press must not hold the track and the lift
// must not start the run again.
TEST_F(PlayFieldTest, TouchesWhileDeadDoNothing) {
  Load();
  StartRun();
  Attack(true);
  world.Frame(playfield::kFrame);
  ASSERT_EQ(roleAnimator().CurrentState(), "dead");

  QueueTouch(true);
  world.Frame(playfield::kFrame);
  // Still true from StartRun, since death does not clear it; a press that took effect would show
  // here.
  EXPECT_TRUE(GameManager::isMove);
  EXPECT_FALSE(roleAnimator().GetBool("isDown"));
  QueueTouch(false);
  Run(0.5);
  EXPECT_EQ(roleAnimator().CurrentState(), "dead");
  EXPECT_FALSE(roleAnimator().GetBool("isStart"));
}

// ---- poses ---------------------------------------------------------------------------------

TEST_F(PlayFieldTest, TouchesShowTheHeldAndMovingPoses) {
  Load();
  EXPECT_EQ(roleAnimator().CurrentState(), "idle");
  StartRun();
  world.Frame(playfield::kFrame);
  EXPECT_EQ(roleAnimator().CurrentState(), "run");

  struct Step {
    bool down;
    const char* pose;
  };
  // The second press shows that holding works again after a lift.
  for (const Step& s : {Step{true, "held"}, Step{false, "run"}, Step{true, "held"}}) {
    SCOPED_TRACE(s.pose);
    QueueTouch(s.down);
    // One frame is enough for both parts: it delivers the queued touch and brings the animator to
    // the new pose.
    world.Frame(playfield::kFrame);
    EXPECT_EQ(roleAnimator().GetBool("isDown"), s.down);
    EXPECT_EQ(roleAnimator().CurrentState(), s.pose);
  }
}

// ---- a new run -----------------------------------------------------------------------------

TEST_F(PlayFieldTest, ANewRunCyclesTheCharacter) {
  Load();
  StartRun();
  // This and the next two lines put the character in a state that differs from a fresh one in
  // safety, attack memory and mesh, so that each reset below is a visible change.
  player().SetIsSafety(true);
  Attack(true);
  player().RoleMesh()->SetEnabled(false);  // as after a won level
  world.Frame(playfield::kFrame);
  ASSERT_EQ(roleAnimator().CurrentState(), "run");

  // GameStart resets the character within the call; of the results below, just the animator's
  // state needs a frame.
  manager().GameStart();
  EXPECT_TRUE(player().object().activeSelf());
  EXPECT_FALSE(player().IsSafety());
  EXPECT_FALSE(player().IsBossAttacking());
  EXPECT_TRUE(player().RoleMesh()->visible());
  // isStart false with isDown true is the pair that leads to "idle"; a revival sets the opposite
  // pair.
  EXPECT_FALSE(roleAnimator().GetBool("isStart"));
  EXPECT_TRUE(roleAnimator().GetBool("isDown"));
  world.Frame(playfield::kFrame);
  EXPECT_EQ(roleAnimator().CurrentState(), "idle");

  // Still on the bus: the next start shows the moving pose.
  StartRun();
  world.Frame(playfield::kFrame);
  EXPECT_EQ(roleAnimator().CurrentState(), "run");
}

// The role number of the profile names both the template that is loaded and the object made from
// it.
TEST_F(PlayFieldTest, TheCharacterIsLoadedOnceFromTheProfileRole) {
  Load();
  engine::SceneObject& layer = *world.Find("RoleLayer");
  ASSERT_EQ(layer.childCount(), 1u);
  EXPECT_EQ(layer.child(0)->name(), "Role_2001001");
  EXPECT_EQ(&player().object(), layer.child(0));
  // A second call must find the character already there; without that check the layer would hold
  // two.
  roleLayer().InitRoleObject();
  EXPECT_EQ(layer.childCount(), 1u);
}

// ---- zones ---------------------------------------------------------------------------------

struct ZoneCase {
  const char* name;
  // The zone object's name, which selects the player's action.
  const char* zone;
  bool begin;  // the contact begins (else it ends)
  // Prepares the barrier before the zone is made under it; may be null when the zone needs no
  // barrier component.
  std::function<void(PlayFieldTest&, engine::SceneObject& barrier)> setup;
  // Called without a null test, so each row must supply it.
  std::function<void(PlayFieldTest&, engine::SceneObject& zone)> check;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class ZoneTest : public PlayFieldTest, public ::testing::WithParamInterface<ZoneCase> {};

// Calls a single phase of a contact on a zone under a fresh barrier, so an action bound to the
// wrong phase shows up in one row or the other.
TEST_P(ZoneTest, EachZoneActsOnItsOwnContactPhase) {
  const ZoneCase& c = GetParam();
  Load();
  StartRun();
  engine::SceneObject& barrier = Barrier("Barrier");
  if (c.setup) c.setup(*this, barrier);
  engine::BoxCollider2D& zone = Zone(c.zone, &barrier);
  if (c.begin)
    Begin(zone);
  else
    End(zone);
  // No frame runs in between, so the action must be complete when the handler returns.
  c.check(*this, zone.object());
}

// What a contact that should do nothing leaves behind.
void Untouched(PlayFieldTest& t, engine::SceneObject& zone) {
  // These are the values right after Load and StartRun. One shared check covers each idle row, for
  // example the end of an "End" contact, which must not win, and the beginning of a "BossShow"
  // contact, which must not call the boss.
  EXPECT_TRUE(zone.activeSelf());
  EXPECT_FALSE(t.player().IsSafety());
  EXPECT_FLOAT_EQ(t.manager().moveSpeed, 1);
  EXPECT_EQ(t.manager().levelGetGoleNum, 0);
  EXPECT_FALSE(t.bossLayer().IsBossShow());
  EXPECT_TRUE(GameManager::isStart);
}

// The first seven rows act and the other nine must change nothing. "ChangeSpeed" acts on both
// phases, "GoldIcon" and "Out" on the beginning, "Trigger", "BossShow" and "Enter" on the end.
// "OutBegins" expects safety because an edge flips the state and the character starts unsafe.
INSTANTIATE_TEST_SUITE_P(
    Names, ZoneTest,
    ::testing::Values(
        ZoneCase{"ChangeSpeedBegins", "ChangeSpeed", true,
                 [](PlayFieldTest&, engine::SceneObject& b) {
                   b.AddComponent<Orvane::BarrierBySpeed>().SetSpeedChange(0.5f);
                 },
                 [](PlayFieldTest& t, engine::SceneObject&) { EXPECT_FLOAT_EQ(t.manager().moveSpeed, 0.5f); }},
        ZoneCase{"ChangeSpeedEnds", "ChangeSpeed", false,
                 [](PlayFieldTest& t, engine::SceneObject&) { t.manager().moveSpeed = 0.5f; },
                 [](PlayFieldTest& t, engine::SceneObject&) { EXPECT_FLOAT_EQ(t.manager().moveSpeed, 1); }},
        ZoneCase{"GoldIconBegins", "GoldIcon", true,
                 [](PlayFieldTest&, engine::SceneObject& b) { b.AddComponent<Orvane::BarrierByGold>(); },
                 [](PlayFieldTest& t, engine::SceneObject& zone) {
                   // One contact counts one gold and closes the icon's zone in the same call.
                   EXPECT_EQ(t.manager().levelGetGoleNum, 1);
                   EXPECT_FALSE(zone.activeSelf());
                 }},
        ZoneCase{"TriggerEnds", "Trigger", false,
                 [](PlayFieldTest& t, engine::SceneObject& b) {
                   b.AddComponent<Orvane::BarrierByMove>();
                   // The row that really triggers the barrier gives it a "Spine" child with an
                   // Animator; "TriggerBegins" does without, as nothing is set off there.
                   t.world.CreateObject("Spine", &b).AddComponent<engine::Animator>();
                 },
                 [](PlayFieldTest&, engine::SceneObject& zone) {
                   // The trigger state is kept on the parent barrier, while the zone itself is
                   // what gets closed.
                   EXPECT_TRUE(zone.parent()->GetComponent<Orvane::BarrierByMove>()->IsTrigger());
                   EXPECT_FALSE(zone.activeSelf());
                 }},
        ZoneCase{"BossShowEnds", "BossShow", false, nullptr,
                 [](PlayFieldTest& t, engine::SceneObject& zone) {
                   EXPECT_FALSE(zone.activeSelf());
                   EXPECT_TRUE(t.bossLayer().IsBossShow());
                 }},
        ZoneCase{"EnterEnds", "Enter", false, nullptr,
                 [](PlayFieldTest& t, engine::SceneObject&) { EXPECT_TRUE(t.player().IsSafety()); }},
        ZoneCase{"OutBegins", "Out", true, nullptr,
                 [](PlayFieldTest& t, engine::SceneObject&) { EXPECT_TRUE(t.player().IsSafety()); }},
        ZoneCase{"BossShowBegins", "BossShow", true, nullptr, Untouched},
        ZoneCase{"TriggerBegins", "Trigger", true,
                 [](PlayFieldTest&, engine::SceneObject& b) { b.AddComponent<Orvane::BarrierByMove>(); }, Untouched},
        ZoneCase{"GoldIconEnds", "GoldIcon", false,
                 [](PlayFieldTest&, engine::SceneObject& b) { b.AddComponent<Orvane::BarrierByGold>(); }, Untouched},
        ZoneCase{"ChangeSpeedBeginsWithoutChange", "ChangeSpeed", true,
                 [](PlayFieldTest&, engine::SceneObject& b) { b.AddComponent<Orvane::BarrierBySpeed>(); }, Untouched},
        ZoneCase{"EndEnds", "End", false, nullptr, Untouched},
        ZoneCase{"EnterBegins", "Enter", true, nullptr, Untouched},
        ZoneCase{"OutEnds", "Out", false, nullptr, Untouched},
        ZoneCase{"OtherNameBegins", "Wall", true, nullptr, Untouched},
        ZoneCase{"OtherNameEnds", "Wall", false, nullptr, Untouched}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

// A zone with no parent barrier must cost one error line and leave speed and gold alone.
TEST_F(PlayFieldTest, AZoneWithoutItsBarrierIsReportedOnceAndATriggerZoneStillCloses) {
  Load();
  StartRun();
  struct Row {
    const char* zone;
    bool begin;
  };
  for (const Row& r : {Row{"ChangeSpeed", true}, Row{"GoldIcon", true}, Row{"Trigger", false}}) {
    SCOPED_TRACE(r.zone);
    engine::BoxCollider2D& zone = Zone(r.zone);
    // Made anew for each row after the zone is created, so it holds the lines of this one contact.
    engine::LogCapture log;
    if (r.begin)
      Begin(zone);
    else
      End(zone);
    EXPECT_EQ(playfield::Errors(log), 1u);
    EXPECT_TRUE(log.Contains(r.zone));
    // Comparing with `begin` works because "Trigger" is the one row with begin false; a new row
    // that ends a contact would need its own expectation.
    EXPECT_EQ(zone.object().activeSelf(), r.begin) << "only a \"Trigger\" zone is closed";
  }
  EXPECT_FLOAT_EQ(manager().moveSpeed, 1);
  EXPECT_EQ(manager().levelGetGoleNum, 0);
}

// ---- safe zones ----------------------------------------------------------------------------

TEST_F(PlayFieldTest, SafeZoneEdgesToggleSafety) {
  Load();
  StartRun();
  engine::BoxCollider2D& enter = Zone("Enter");
  engine::BoxCollider2D& out = Zone("Out");
  struct Step {
    engine::BoxCollider2D* zone;
    bool begin;
    bool safeAfter;
  };
  // Edges flip safety and do not set it. From unsafe: Enter gives safe, Out unsafe, Enter safe,
  // Enter again unsafe, and Out then gives safe. Enter flips when its contact ends, Out when it
  // begins.
  for (const Step& s : {Step{&enter, false, true}, Step{&out, true, false}, Step{&enter, false, true},
                        Step{&enter, false, false} /* passed again while safe */, Step{&out, true, true}}) {
    if (s.begin)
      Begin(*s.zone);
    else
      End(*s.zone);
    EXPECT_EQ(player().IsSafety(), s.safeAfter);
  }
  EXPECT_TRUE(GameManager::isStart) << "no attack, no death";
}

TEST_F(PlayFieldTest, AnAttackThatBeginsWhileTheEnterEdgeIsNotYetPassedKills) {
  Load();
  StartRun();
  engine::BoxCollider2D& enter = Zone("Enter");
  // The beginning of an "Enter" contact changes nothing, so the character still counts as unsafe
  // when the attack starts.
  Begin(enter);  // touching, not passed
  Attack(true);
  EXPECT_FALSE(GameManager::isStart);
  EXPECT_FALSE(player().IsBossAttacking()) << "a death at the attack's start does not remember it";
}

TEST_F(PlayFieldTest, MovingOnDuringAnAttackKillsAtTheOutEdgeAndTheAttackIsRememberedUntilItsEnd) {
  Load();
  StartRun();
  PassEnter();
  Attack(true);
  ASSERT_TRUE(GameManager::isStart) << "safe";
  // The flip to unsafe is what kills, because the attack was remembered when it found the
  // character safe.
  Begin(Zone("Out"));
  EXPECT_FALSE(GameManager::isStart);
  // Unlike a death at the attack's start, a death at an edge keeps the memory, and the attack's
  // end has to clear it.
  EXPECT_TRUE(player().IsBossAttacking());
  world.Frame(playfield::kFrame);
  EXPECT_EQ(roleAnimator().CurrentState(), "dead");
  Attack(false);
  EXPECT_FALSE(player().IsBossAttacking());
  Run(3.1);
  EXPECT_TRUE(Shown("RevivePanel"));
}

TEST_F(PlayFieldTest, PassingEnterAgainWhileSafeDuringAnAttackKills) {
  Load();
  StartRun();
  PassEnter();
  Attack(true);
  // Each PassEnter makes a new zone, so this is a second "Enter" edge; it flips safe back to
  // unsafe with the attack still under way.
  PassEnter();
  EXPECT_FALSE(player().IsSafety());
  EXPECT_FALSE(GameManager::isStart);
}

TEST_F(PlayFieldTest, EdgesCrossedDuringAnAttackKillNoOneOnceTheRunIsOver) {
  Load();
  StartRun();
  PassEnter();
  Attack(true);
  GameManager::isStart = false;  // the run ended (a win) while the attack goes on
  // From safe, the three edges give unsafe, safe, unsafe, so the character turns unsafe twice
  // during the attack; with isStart down neither may kill.
  Begin(Zone("Out"));
  PassEnter();
  PassEnter();
  world.Frame(playfield::kFrame);
  EXPECT_NE(roleAnimator().CurrentState(), "dead");
  Run(3.1);
  EXPECT_FALSE(Shown("RevivePanel"));
}

// ---- the guide -----------------------------------------------------------------------------

struct GuideCase {
  const char* name;
  int unlocked;
  int curLevel;
  bool guide;
};

void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

class GuideTest : public PlayFieldTest, public ::testing::WithParamInterface<GuideCase> {};

// The unlocked level decides, not the current one. The guide also stops the track by setting
// moveSpeed to 0.
TEST_P(GuideTest, EnteringSafetyShowsTheGuideOnlyWhileLevelOneIsTheOnlyUnlockedOne) {
  const GuideCase& c = GetParam();
  Orvane::UserManager::Instance().SetCurLevel(c.curLevel);
  // The profile values are set before the scene loads.
  Load(c.unlocked);
  StartRun();
  // Two passes show that the guide comes at each entry into safety, not just the first.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    PassEnter();
    EXPECT_EQ(Shown("GuidePanel"), c.guide);
    EXPECT_FLOAT_EQ(manager().moveSpeed, c.guide ? 0 : 1);
    // The guide closes; the character leaves the safe zone and comes to the next one.
    Orvane::UIManager::Instance().HidePanel("GuidePanel", false, 0);
    // Set by hand, so that a 0 in the next pass can come just from the guide being shown again.
    manager().moveSpeed = 1;
    // Flips the character back to unsafe; without it the next PassEnter would leave safety instead
    // of entering it.
    Begin(Zone("Out"));
    EXPECT_FALSE(Shown("GuidePanel")) << "leaving safety shows nothing";
  }
}

// "LevelOneReplayed" separates the two numbers: the current level is 1, but with level 2 unlocked
// there is no guide.
INSTANTIATE_TEST_SUITE_P(Profiles, GuideTest,
                         ::testing::Values(GuideCase{"OnlyLevelOneUnlocked", 1, 1, true},
                                           GuideCase{"LevelTwoUnlocked", 2, 2, false},
                                           GuideCase{"LevelOneReplayed", 2, 1, false}),
                         [](const ::testing::TestParamInfo<GuideCase>& info) { return std::string(info.param.name); });

// A finger lifted in safety while the boss is out (shown, or attacking) on the guided level
// brings the guide back and stops the track: the first level never walks a tap into the attack.
struct ReleaseCase {
  const char* name;
  int unlocked;
  bool safe;
  // Attacking includes Shown: the test brings the boss out for both and then starts the attack for
  // the former.
  enum Boss { None, Shown, Attacking } boss;
  bool guide;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class GuideReleaseTest : public PlayFieldTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(GuideReleaseTest, ALiftInSafetyWhileTheBossIsOutShowsTheGuideAgainOnLevelOne) {
  const ReleaseCase& c = GetParam();
  Load(c.unlocked);
  StartRun();
  if (c.safe) {
    PassEnter();
    // Entering safety has already shown the guide on level one, so it must be gone before the lift
    // for the check below to say anything.
    Orvane::UIManager::Instance().HidePanel("GuidePanel", false, 0);  // closed by a touch
    manager().moveSpeed = 1;
  }
  if (c.boss != ReleaseCase::None) bossLayer().BossShow(true);
  if (c.boss == ReleaseCase::Attacking) Attack(true);
  // Guards the setup: an attack on an unsafe character would have ended the run before the lift.
  ASSERT_TRUE(Orvane::GameManager::isStart);
  Orvane::GameManager::isMove = false;  // held, then lifted
  // Has the effect of a lift: isMove goes up again and the Normal state is posted.
  StartRun();
  EXPECT_EQ(Shown("GuidePanel"), c.guide);
  EXPECT_FLOAT_EQ(manager().moveSpeed, c.guide ? 0 : 1);
  EXPECT_TRUE(Orvane::GameManager::isStart) << "nobody dies of a lift";
}

// Each of the last three rows drops one condition: the boss, the safety or the guided level.
INSTANTIATE_TEST_SUITE_P(
    Lifts, GuideReleaseTest,
    ::testing::Values(ReleaseCase{"GuidedSafeBossShown", 1, true, ReleaseCase::Shown, true},
                      ReleaseCase{"GuidedSafeAttacking", 1, true, ReleaseCase::Attacking, true},
                      ReleaseCase{"GuidedSafeNoBoss", 1, true, ReleaseCase::None, false},
                      ReleaseCase{"GuidedInTheStreetBossShown", 1, false, ReleaseCase::Shown, false},
                      ReleaseCase{"LevelTwoUnlockedSafeAttacking", 2, true, ReleaseCase::Attacking, false}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// ---- the end -------------------------------------------------------------------------------

TEST_F(PlayFieldTest, ReachingTheEndWinsAfterThreeSeconds) {
  Load();
  StartRun();
  // Builds the end marker by hand with its effect under "Spine"; the effect starts inactive, so
  // finding it active later proves the contact switched it on.
  engine::SceneObject& marker = Barrier("End_9001001");
  marker.AddComponent<Orvane::BarrierByEnd>();
  engine::SceneObject& spine = world.CreateObject("Spine", &marker);
  engine::SceneObject& effect = world.CreateObject("EndEffect", &spine);
  effect.SetActive(false);
  world.Frame(playfield::kFrame);
  const double t0 = now();
  Begin(Zone("End", &marker));

  EXPECT_FALSE(GameManager::isStart);
  // A win clears isMove as well, while a death leaves it as it was.
  EXPECT_FALSE(GameManager::isMove);
  EXPECT_TRUE(effect.activeSelf());
  EXPECT_FALSE(player().RoleMesh()->visible()) << "the character vanishes into the end effect";
  EXPECT_FALSE(roleAnimator().GetBool("isStart"));
  EXPECT_TRUE(roleAnimator().GetBool("isDown"));
  // RunUntil counts from t0, not from the previous stop, so rounding to whole frames does not add
  // up across the stops.
  RunUntil(t0, 1.1);
  EXPECT_FLOAT_EQ(world.Find("RainPrefab2D")->GetComponent<engine::Rain2D>()->intensity(), 0.13f);
  // 2.95 and 3.05 lie on either side of the panel's three seconds.
  RunUntil(t0, 2.95);
  EXPECT_FALSE(Shown("WinPanel"));
  RunUntil(t0, 3.05);
  EXPECT_TRUE(Shown("WinPanel"));
  EXPECT_FALSE(Shown("RevivePanel"));
}

// A missing end barrier costs one error line and the vanishing into the effect, but not the win.
TEST_F(PlayFieldTest, AnEndWithoutEndBarrierStillWinsAndKeepsTheCharacterVisible) {
  Load();
  StartRun();
  engine::LogCapture log;
  Begin(Zone("End"));
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(player().RoleMesh()->visible());
  EXPECT_FALSE(GameManager::isStart);
  Run(3.1);
  EXPECT_TRUE(Shown("WinPanel"));
}

TEST_F(PlayFieldTest, AnEndReachedWithoutARunWinsNothing) {
  Load();
  StartRun();
  Attack(true);  // dies
  // The death has already taken isStart down, so this contact must not count as a win.
  Begin(Zone("End"));
  // Long enough for either panel; just the one from the death may come.
  Run(3.1);
  EXPECT_FALSE(Shown("WinPanel"));
  EXPECT_TRUE(Shown("RevivePanel"));
}

TEST_F(PlayFieldTest, ABossCycleThatOutlivesAWinKillsNoOne) {
  Load();
  StartRun();
  const double t0 = now();
  Orvane::EventBus::Instance().Post(Orvane::EventCMD::IS_BOSS_SHOW, true);
  RunUntil(t0, 2.0);
  Begin(Zone("End"));  // not safe, but the run is won before the attack
  // Just past 3.5 seconds, when the boss's light comes on after the cue.
  RunUntil(t0, 3.6);
  EXPECT_NE(roleAnimator().CurrentState(), "dead");
  // The win at 2.0 brings its panel at about 5.0. A death near 3.6 would have brought the revive
  // panel by about 6.6, so 7.0 covers both.
  RunUntil(t0, 7.0);
  EXPECT_TRUE(Shown("WinPanel"));
  EXPECT_FALSE(Shown("RevivePanel"));
}

struct LateResultCase {
  const char* name;
  const char* panel;
  bool win;  // the run ends at the end marker, else by death
};

void PrintTo(const LateResultCase& c, std::ostream* os) { *os << c.name; }

class LateResultTest : public PlayFieldTest, public ::testing::WithParamInterface<LateResultCase> {};

// A new run must cancel the result still waiting from the old one. GameStart comes at 1.0 second,
// the panel would come at 3.0, and the check at 4.0 finds none.
TEST_P(LateResultTest, ALevelChosenBeforeTheResultPanelIsNotOverriddenByIt) {
  const LateResultCase& c = GetParam();
  Load();
  StartRun();
  const double t0 = now();
  if (c.win)
    Begin(Zone("End"));
  else
    Attack(true);
  RunUntil(t0, 1.0);
  manager().GameStart();  // a level is chosen in the level list
  RunUntil(t0, 4.0);
  EXPECT_FALSE(Shown(c.panel));
  EXPECT_TRUE(player().RoleMesh()->visible());
  EXPECT_EQ(roleAnimator().CurrentState(), "idle");
}

INSTANTIATE_TEST_SUITE_P(Results, LateResultTest,
                         ::testing::Values(LateResultCase{"Win", "WinPanel", true},
                                           LateResultCase{"Death", "RevivePanel", false}),
                         [](const ::testing::TestParamInfo<LateResultCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- real contacts -------------------------------------------------------------------------

// Slides its object left every fixed step, as the level track moves its zones.
class Slide : public engine::Component {
 protected:
  // Scaling by the step time keeps the speed at 5 units per second whatever the length of a fixed
  // step.
  void OnFixedStep() override { transform().Translate({-5 * engine::Time::stepTime(), 0, 0}); }
};

TEST_F(PlayFieldTest, ZonesSlidingPastTheCharacterReachItThroughContacts) {
  Load();
  StartRun();
  // A safe zone from x 2 to x 4, and the boss's cue at x 6, sliding at 5 units per second.
  engine::SceneObject& track = world.CreateObject("Track");
  track.AddComponent<Slide>();
  auto zone = [&](const char* name, float x) -> engine::SceneObject& {
    engine::SceneObject& z = world.CreateObject(name, &track);
    z.transform().SetLocalPosition({x, 1, 0});
    // At 5 units per second a zone moves about 0.08 per frame, less than its 0.2 width, and the
    // gaps of 2 keep the contacts apart.
    z.AddComponent<engine::BoxCollider2D>().SetSize({0.2f, 4});
    return z;
  };
  zone("Enter", 2);
  zone("Out", 4);
  engine::SceneObject& cue = zone("BossShow", 6);

  // The track has moved 2.5, so "Enter" is at x -0.5 and "Out" at 1.5. After 0.9 seconds "Out" is
  // at -0.5, and after 1.3 the cue is.
  Run(0.5);  // the Enter edge has passed
  EXPECT_TRUE(player().IsSafety());
  Run(0.4);  // into the Out edge
  EXPECT_FALSE(player().IsSafety());
  Run(0.4);  // past the cue
  EXPECT_FALSE(cue.activeSelf());
  EXPECT_TRUE(bossLayer().IsBossShow());
}

// ---- missing content -----------------------------------------------------------------------

TEST_F(PlayFieldTest, AMissingCharacterTemplateIsReportedOnceAndResetsNothing) {
  Orvane::UserManager::Instance().SetRoleID(2009999);
  engine::LogCapture log;
  // Loads the scene directly, because Load asserts that a character exists.
  ASSERT_TRUE(world.LoadScene("Scenes/Game"));
  world.Frame(playfield::kFrame);
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains("Prefabs/RoleSpine/2009999"));
  EXPECT_EQ(CurPlayer(), nullptr);
  EXPECT_EQ(world.Find("RoleLayer")->childCount(), 0u);

  // Drops the load error, so the next count covers UpdateLayer alone, which must stay silent
  // without a character.
  log.Clear();
  roleLayer().UpdateLayer();
  EXPECT_EQ(playfield::Errors(log), 0u);
}

struct MissingPart {
  const char* name;
  // The whole prefab text that replaces the fixture's template.
  const char* role;  // the character template
  const char* expect;  // part of the one error line
};

void PrintTo(const MissingPart& c, std::ostream* os) { *os << c.name; }

class MissingPartTest : public PlayFieldTest, public ::testing::WithParamInterface<MissingPart> {};

TEST_P(MissingPartTest, AStepThatLacksItsPartWritesOneErrorLine) {
  // The overlay is the first asset root, so this file is found before the fixture's; it has to be
  // written before the scene loads.
  overlay.Write("Prefabs/RoleSpine/2001001.prefab", GetParam().role);
  Load();
  // Starts after Load, so that just the lines written during the revival are counted.
  engine::LogCapture log;
  // A revival uses both the Animator and the resurgence effect, so one call reaches whichever part
  // the row leaves out.
  Revive();
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains(GetParam().expect));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, MissingPartTest,
    ::testing::Values(
        MissingPart{"NoAnimator", R"({"name": "Role", "components": [{"type": "Player"}, {"type": "MeshRenderer"}],
                                      "children": [{"name": "EffectByResurgence", "active": false}]})",
                    "Animator"},
        MissingPart{
            "NoResurgenceEffect",
            R"({"name": "Role", "components": [{"type": "Player"}, {"type": "Animator"}, {"type": "MeshRenderer"}]})",
            "EffectByResurgence"}),
    [](const ::testing::TestParamInfo<MissingPart>& info) { return std::string(info.param.name); });

TEST_F(PlayFieldTest, ACharacterTemplateWithoutPlayerIsReportedOnce) {
  // The template itself loads, but it has no Player component, so the layer ends up with no
  // current character.
  overlay.Write("Prefabs/RoleSpine/2001001.prefab", R"({"name": "Role", "components": [{"type": "Animator"}]})");
  engine::LogCapture log;
  ASSERT_TRUE(world.LoadScene("Scenes/Game"));
  world.Frame(playfield::kFrame);
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains("Player"));
  EXPECT_EQ(CurPlayer(), nullptr);
}

}  // namespace
