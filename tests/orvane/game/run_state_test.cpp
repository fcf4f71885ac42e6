/*
 * Drives the run state held in GameManager and checks how touches, GameStart and the play field
 * change it. A shared fixture builds a world with a canvas, a touch surface and a pause listener
 * on the event bus. Touches go in as queued pointer events and are delivered by a frame, then the
 * tests read the static run flags and the recorded pauses. The flags are static and outlive a
 * test's world, so the fixture clears them before and after each test. Later tests call GameStart
 * directly and look at pending timers, logs and the cached play field.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/timer_manager.h"
#include "orvane/game/game_input.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "tests/orvane/pause_recorder.h"
#include "tests/support/temp_assets.h"

namespace Orvane::RunStateTest {

constexpr float kFrame = 1.0f / 60.0f;

using testing::PauseRecorder;

class RunStateTest : public ::testing::Test {
 protected:
  RunStateTest() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) {
    Orvane::RegisterTypes(world.types());
    // Static flags keep their value from one test to the next, so a run left started elsewhere
    // would change how the first touch here is handled.
    GameManager::isStart = false;
    GameManager::isMove = false;
    EventBus::Instance().Register(pauses);
    canvas = &world.CreateObject("Canvas");
    canvas->SetTag("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    surface = &world.CreateObject("GameInput", canvas);
    surface->AddComponent<GameInput>();
  }
  ~RunStateTest() override {
    // Runs before the members are destroyed, so the bus stops referring to the recorder while it
    // still exists.
    EventBus::Instance().UnRegister(pauses);
    GameManager::isStart = false;
    GameManager::isMove = false;
  }

  GameManager& manager() { return GameManager::Instance(); }
  // A finger on the game screen, where no UI element is, through the real pointer path: queued,
  // then delivered by the frame's UI phase (a frame of no game time).
  void Finger(engine::PointerPhase phase, engine::Vec2 at = {540, 960}) {
    // Queuing alone has no effect on the game; the frame delivers the event. With a step of 0 no
    // game time passes, so a touch does not also advance timers.
    world.input().QueuePointer({phase, at});
    world.Frame(0);
  }
  void Down() { Finger(engine::PointerPhase::Down); }
  void Up() { Finger(engine::PointerPhase::Up); }

  /// A bare play field: "LayerList" with a GameLayer and none of its layers.
  GameLayer& MakeField(bool active = true) {
    // The component is added while the object is still active, and only then is the object
    // switched off if the caller asked for it.
    engine::SceneObject& list = world.CreateObject("LayerList");
    GameLayer& field = list.AddComponent<GameLayer>();
    list.SetActive(active);
    return field;
  }

  // Both folders are declared before the world because members are built in this order: the
  // world's options need their roots. Destruction runs in reverse, so the folders outlast the
  // world.
  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
  PauseRecorder pauses;
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* surface = nullptr;
};

// ---- touches ---------------------------------------------------------------------------------

enum class Touch { Down, Up };

// One touch on a given state: the flags and speed before it, the touch, the isMove value expected
// afterwards, and whether exactly one pause is posted. isStart and the speed are expected to stay
// as set.
struct TouchCase {
  const char* label;
  bool isStart, isMove;
  float moveSpeed;
  Touch touch;
  bool wantMove;
  bool posts;
};

// Labels repeat between the down and up rows, so the touch is appended to tell them apart in test
// output.
std::ostream& operator<<(std::ostream& out, const TouchCase& c) {
  return out << c.label << (c.touch == Touch::Down ? " / down" : " / up");
}

class TouchTest : public RunStateTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTest, TouchesHoldAndReleaseOnlyAStartedRun) {
  const TouchCase& c = GetParam();
  // An up needs an earlier down to belong to. It is sent before the flags are set, while the
  // fixture's isStart is still false, so it must post no pause; one posted here would spoil the
  // exact comparison at the end.
  if (c.touch == Touch::Up) Down();  // the finger went down before, while no run was started
  GameManager::isStart = c.isStart;
  GameManager::isMove = c.isMove;
  manager().SetMoveSpeed(c.moveSpeed);

  if (c.touch == Touch::Down)
    Down();
  else
    Up();

  EXPECT_EQ(GameManager::isStart, c.isStart);
  EXPECT_EQ(GameManager::isMove, c.wantMove);
  EXPECT_EQ(manager().MoveSpeed(), c.moveSpeed);
  // Compares the whole list, so a second post fails as well as a missing one. For "held" with an
  // up, isMove goes from false to true and the list is one Normal.
  EXPECT_EQ(pauses.got, c.posts ? std::vector<RoleState>{RoleState::Normal} : std::vector<RoleState>{});
}

INSTANTIATE_TEST_SUITE_P(States, TouchTest,
                         ::testing::Values(
                             // No run: before a run, after a death (with or without a finger held), after the end.
                             TouchCase{"before a run", false, false, 1, Touch::Down, false, false},
                             TouchCase{"before a run", false, false, 1, Touch::Up, false, false},
                             TouchCase{"after a death while moving", false, true, 1, Touch::Down, true, false},
                             TouchCase{"after a death while moving", false, true, 1, Touch::Up, true, false},
                             TouchCase{"after a death while held", false, false, 1, Touch::Up, false, false},
                             TouchCase{"after the end", false, false, 0.5f, Touch::Down, false, false},
                             TouchCase{"after the end", false, false, 0.5f, Touch::Up, false, false},
                             // A run.
                             TouchCase{"running", true, true, 1, Touch::Down, false, true},
                             TouchCase{"running", true, true, 1, Touch::Up, true, true},
                             TouchCase{"held", true, false, 1, Touch::Down, false, true},
                             TouchCase{"held", true, false, 1, Touch::Up, true, true},
                             TouchCase{"running in a speed zone", true, true, 0.5f, Touch::Down, false, true},
                             // Speed 0 (the guide holds the track): still a moving run for touches.
                             TouchCase{"running at speed 0", true, true, 0, Touch::Down, false, true},
                             TouchCase{"running at speed 0", true, true, 0, Touch::Up, true, true},
                             TouchCase{"held at speed 0", true, false, 0, Touch::Up, true, true}));

// Alternates down and up six times in one run. isMove follows the last touch, and a release posts
// the same Normal as a press, so six touches leave six entries.
TEST_F(RunStateTest, EveryTouchOfARunPostsOnePause) {
  GameManager::isStart = true;
  GameManager::isMove = true;
  const Touch touches[] = {Touch::Down, Touch::Up, Touch::Down, Touch::Up, Touch::Down, Touch::Up};
  bool moving = true;
  for (Touch t : touches) {
    if (t == Touch::Down)
      Down();
    else
      Up();
    moving = t == Touch::Up;
    EXPECT_EQ(GameManager::isMove, moving);
    world.Frame(kFrame);
  }
  EXPECT_EQ(pauses.got, std::vector<RoleState>(std::size(touches), RoleState::Normal));
  EXPECT_TRUE(GameManager::isStart);
}

TEST_F(RunStateTest, AFingerHeldThroughADeathKeepsTheRunHeldUntilALaterStart) {
  GameManager::isStart = true;
  GameManager::isMove = true;
  Down();
  ASSERT_FALSE(GameManager::isMove);

  // Only isStart is cleared; isMove is already false from the press. The up that follows finds no
  // started run, so it neither sets isMove nor posts, and the count stays at 1.
  GameManager::isStart = false;  // the character dies with the finger on the screen
  Up();
  EXPECT_FALSE(GameManager::isMove);
  // A second of game time shows that the release is not applied late either.
  world.RunFor(1);
  EXPECT_FALSE(GameManager::isMove);
  EXPECT_EQ(pauses.got.size(), 1u);

  // GameStart prepares a run but does not start it: both flags are still false afterwards, so the
  // test sets them by hand below.
  manager().GameStart();
  EXPECT_FALSE(GameManager::isStart);
  EXPECT_FALSE(GameManager::isMove);

  // The next run (the start button) touches again as usual.
  GameManager::isStart = true;
  GameManager::isMove = true;
  Down();
  EXPECT_FALSE(GameManager::isMove);
  EXPECT_EQ(pauses.got.size(), 2u);
}

TEST_F(RunStateTest, ATouchOnAUiElementNeverReachesTheGame) {
  GameManager::isStart = true;
  GameManager::isMove = true;
  engine::SceneObject& button = world.CreateObject("PauseBtn", canvas);
  auto& rect = button.AddComponent<engine::ui::RectTransform>();
  // The default finger position (540, 960) is the centre of this rectangle, so the plain Down and
  // Up below now hit the button and not the touch surface.
  rect.SetSizeDelta({200, 200});  // centred on the canvas: (440, 860) .. (640, 1060)
  button.AddComponent<engine::ui::Image>();
  int clicks = 0;
  button.AddComponent<engine::ui::Button>().onClick.AddListener([&] { ++clicks; });

  Down();
  Up();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(GameManager::isMove);
  EXPECT_TRUE(pauses.got.empty());

  // Beside the button the game gets the touch; so does the up of that touch over the button.
  Finger(engine::PointerPhase::Down, {100, 100});
  // The press at (100, 100) lies outside the button and holds the run. The up then comes at (540,
  // 960), over the button, yet goes to the surface that took the press: isMove returns to true,
  // clicks stays at 1 and the pauses reach 2.
  EXPECT_FALSE(GameManager::isMove);
  Up();
  EXPECT_TRUE(GameManager::isMove);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(pauses.got.size(), 2u);

  // A disabled touch surface gets nothing.
  surface->GetComponent<GameInput>()->SetEnabled(false);
  Finger(engine::PointerPhase::Down, {100, 100});
  EXPECT_TRUE(GameManager::isMove);
  EXPECT_EQ(pauses.got.size(), 2u);
}

// ---- GameStart -------------------------------------------------------------------------------

struct StartCase {
  const char* label;
  bool isStart, isMove, reviveCount;
  float moveSpeed;
  int gold;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.label; }

class GameStartTest : public RunStateTest, public ::testing::WithParamInterface<StartCase> {};

// With no LayerList in the world, the flags, revive mark, speed and gold must still be reset, for
// example speed 0.5 to 1 and gold 3 to 0, with nothing created, logged or posted.
TEST_P(GameStartTest, WithoutAPlayFieldGameStartResetsTheRunAndDoesNothingElse) {
  const StartCase& c = GetParam();
  GameManager& gm = manager();
  // Asked for before the counts below are taken, so that anything the timer manager sets up on
  // first use is not mistaken for something GameStart created.
  TimerManager::Instance();
  GameManager::isStart = c.isStart;
  GameManager::isMove = c.isMove;
  gm.SetReviveCount(c.reviveCount);
  gm.SetMoveSpeed(c.moveSpeed);
  gm.SetLevelGetGoleNum(c.gold);
  const std::size_t roots = world.rootCount();
  const std::size_t components = gm.object().componentCount();

  engine::LogCapture logs;
  gm.GameStart();
  EXPECT_FALSE(GameManager::isStart);
  EXPECT_FALSE(GameManager::isMove);
  EXPECT_FALSE(gm.ReviveCount());
  EXPECT_EQ(gm.MoveSpeed(), 1);
  EXPECT_EQ(gm.LevelGetGoleNum(), 0);

  // One frame lets deferred work show up before the counts are compared.
  world.Frame(kFrame);
  EXPECT_EQ(world.rootCount(), roots);
  EXPECT_EQ(gm.object().componentCount(), components);
  EXPECT_EQ(gm.GameLayer(), nullptr);
  EXPECT_TRUE(logs.Lines().empty());
  EXPECT_TRUE(pauses.got.empty());
}

INSTANTIATE_TEST_SUITE_P(States, GameStartTest,
                         ::testing::Values(StartCase{"idle", false, false, false, 1, 0},
                                           StartCase{"running in a speed zone", true, true, false, 0.5f, 3},
                                           StartCase{"held by the guide", true, false, false, 0, 1},
                                           StartCase{"dead after a revive", false, true, true, 1, 4}));

class PendingResultTest : public RunStateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PendingResultTest, GameStartDropsAResultPanelStillPendingFromTheLastRun) {
  const std::string tag = GetParam();
  TimerManager& timers = TimerManager::Instance();
  std::map<std::string, int> ran;
  // Due at 3 seconds. GameStart comes after 1, and the next 4 seconds pass the due time, so a
  // count of 0 means the timer was dropped and not merely late.
  timers.VPInvoke(3, tag, [&] { ++ran[tag]; });
  timers.VPInvoke(3, "TitleEffectHide", [&] { ++ran["TitleEffectHide"]; });
  world.RunFor(1);

  manager().GameStart();
  world.RunFor(4);
  EXPECT_EQ(ran[tag], 0);
  EXPECT_EQ(ran["TitleEffectHide"], 1);  // other tags are left alone

  // The tag works again for the new run.
  timers.VPInvoke(1, tag, [&] { ++ran[tag]; });
  // Half a second more than the delay. The callback must have run by the time the test returns,
  // since it holds references to local variables.
  world.RunFor(1.5);
  EXPECT_EQ(ran[tag], 1);
}

INSTANTIATE_TEST_SUITE_P(Tags, PendingResultTest, ::testing::Values("ShowWinPanel", "ShowRevivePanel"));

// ---- the play field --------------------------------------------------------------------------

TEST_F(RunStateTest, GameStartResetsThePlayFieldOnLayerList) {
  GameLayer& field = MakeField();
  engine::LogCapture logs;
  manager().GameStart();
  EXPECT_EQ(manager().GameLayer(), &field);
  // The bare field has none of its layers: its reset names each missing one.
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "'LayerList': no "), 3u);
}

struct ReplaceCase {
  const char* label;
  bool flushBetween;  // the old field is gone before the new one is made
};

std::ostream& operator<<(std::ostream& out, const ReplaceCase& c) { return out << c.label; }

class FieldReplaceTest : public RunStateTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(FieldReplaceTest, ANewLayerListIsFoundAfterTheOldOneIsDestroyed) {
  engine::LogCapture logs;
  GameLayer& first = MakeField();
  manager().GameStart();  // fills the cache
  ASSERT_EQ(manager().GameLayer(), &first);

  // The plain reference to the first field must not be used once the object is freed; this handle
  // turns false then and can be tested safely.
  engine::Ref<GameLayer> firstRef = first.refAs<GameLayer>();
  // Destruction completes in a later frame. Without the flush, the old and new LayerList exist
  // together, and the lookup must already pick the new one.
  world.Destroy(first.object());
  if (GetParam().flushBetween) {
    world.Frame(kFrame);
    ASSERT_FALSE(firstRef);
    EXPECT_EQ(manager().GameLayer(), nullptr);
  }
  GameLayer& second = MakeField();
  EXPECT_EQ(manager().GameLayer(), &second);

  // Drops the three errors of the first GameStart. The next count is then 3 for one reset of the
  // new field; resetting the old one too would add more.
  logs.Clear();
  manager().GameStart();
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "'LayerList': no "), 3u);
  // Lets the pending destruction finish in the unflushed case; the cached field must still be the
  // second one afterwards.
  world.Frame(kFrame);
  EXPECT_EQ(manager().GameLayer(), &second);
}

INSTANTIATE_TEST_SUITE_P(Replacements, FieldReplaceTest,
                         ::testing::Values(ReplaceCase{"after the old one is freed", true},
                                           ReplaceCase{"while the old one is still being destroyed", false}));

TEST_F(RunStateTest, AnInactiveLayerListIsNoPlayField) {
  MakeField(false);
  engine::LogCapture logs;
  manager().GameStart();
  EXPECT_EQ(manager().GameLayer(), nullptr);
  // Resetting a bare field logs errors for its missing layers, so an empty log shows that the
  // inactive field was not reset.
  EXPECT_TRUE(logs.Lines().empty());
}

}  // namespace Orvane::RunStateTest
