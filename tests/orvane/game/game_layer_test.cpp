/*
 * Tests how the play field finds its layers, resets them for a new run and slides as a whole, and
 * then plays complete runs of level 1. The reset order is made visible by probes attached to the
 * character, the boss and the track: they append to the shared list g_order when their object is
 * switched or messaged, so the list has to be emptied after setup. The run tests advance the same
 * field frame by frame until a death or a panel ends the run.
 */
#include "orvane/game/game_layer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/time/tween.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/scene_bg_layer.h"
#include "tests/orvane/game/play_field.h"

namespace {

using Orvane::GameManager;
using playfield::PlayFieldTest;

std::vector<std::string> g_order;

// Notes what happens to its object: "<label>-" when disabled, "<label>+" when enabled, and
// "<label>:built" when the level track's build sends "SetEndPosX" to its object.
class OrderProbe : public engine::Component {
 public:
  std::string label;
  void SetEndPosX(float) { g_order.push_back(label + ":built"); }

 protected:
  void OnEnable() override { g_order.push_back(label + "+"); }
  void OnDisable() override { g_order.push_back(label + "-"); }
};

class GameLayerTest : public PlayFieldTest {
 public:
  // SetEndPosX is registered by name, which lets a message sent under that name reach the probe.
  GameLayerTest() { world.types().Register<OrderProbe>("OrderProbe").Method("SetEndPosX", &OrderProbe::SetEndPosX); }
  ~GameLayerTest() override { g_order.clear(); }

  /// Loads the field with a probe on the character, the boss and the track; the boss is shown
  /// so that a reset has something to hide.
  void LoadWithProbes() {
    Load();
    Probe(player().object(), "role");
    Probe(bossLayer().BossTrans()->object(), "boss");
    Probe(*world.Find("BarrierLayer"), "track");
    bossLayer().BossShow(true);
    // Attaching the probes and showing the boss can leave entries of their own; dropping them
    // makes the list start with the reset.
    g_order.clear();
  }
  void Probe(engine::SceneObject& o, const char* label) {
    auto probe = std::make_unique<OrderProbe>();
    // Set before Attach(), because enabling the probe writes the label out.
    probe->label = label;
    o.Attach(std::move(probe));
  }
};

TEST_F(GameLayerTest, LayersAreTheNamedChildrenOfTheField) {
  Load();
  engine::SceneObject& list = *world.Find("LayerList");
  EXPECT_EQ(&field().RoleLayer()->object(), list.Find("RoleLayer"));
  EXPECT_EQ(&field().BossLayer()->object(), list.Find("BossLayer"));
  ASSERT_NE(field().BarrierLayer(), nullptr);
  EXPECT_EQ(&field().BarrierLayer()->object(), list.Find("BarrierLayer"));
  ASSERT_NE(field().SceneBgLayer(), nullptr);
  EXPECT_EQ(&field().SceneBgLayer()->object(), list.Find("SceneBgLayer"));
  EXPECT_EQ(manager().GameLayer(), &field());
}

TEST_F(GameLayerTest, ANewRunResetsCharacterThenTrackThenBoss) {
  LoadWithProbes();
  manager().GameStart();
  // The character is switched off and on again, while the boss is switched off and stays so, hence
  // no closing plus entry for it.
  EXPECT_EQ(g_order, (std::vector<std::string>{"role-", "role+", "track:built", "boss-"}));
}

struct MissingLayer {
  const char* child;
  std::vector<std::string> order;  // what the others still do
};

void PrintTo(const MissingLayer& c, std::ostream* os) { *os << c.child; }

class MissingLayerTest : public GameLayerTest, public ::testing::WithParamInterface<MissingLayer> {};

TEST_P(MissingLayerTest, AMissingLayerIsReportedOnceAndTheOthersStillReset) {
  LoadWithProbes();
  engine::SceneObject& child = *world.Find("LayerList")->Find(GetParam().child);
  // Strips the child of everything but a probe. The track's probe sits on BarrierLayer itself and
  // has to survive, so that its silence shows that nothing was built.
  for (std::size_t i = 0; i < child.componentCount(); ++i)
    if (!dynamic_cast<OrderProbe*>(child.component(i))) world.Destroy(*child.component(i));
  // A frame passes so that the destroyed components are gone before the reset looks for them;
  // whatever the probes note meanwhile is cleared next.
  world.Frame(playfield::kFrame);
  g_order.clear();

  engine::LogCapture log;
  field().ResetAllLayer();
  EXPECT_EQ(playfield::Errors(log), 1u);
  EXPECT_TRUE(log.Contains(GetParam().child));
  EXPECT_EQ(g_order, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Layers, MissingLayerTest,
                         ::testing::Values(MissingLayer{"RoleLayer", {"track:built", "boss-"}},
                                           MissingLayer{"BarrierLayer", {"role-", "role+", "boss-"}},
                                           MissingLayer{"BossLayer", {"role-", "role+", "track:built"}}),
                         [](const ::testing::TestParamInfo<MissingLayer>& info) {
                           return std::string(info.param.child);
                         });

TEST_F(GameLayerTest, ADestroyedLayerIsLookedUpAgain) {
  Load();
  engine::SceneObject& list = *world.Find("LayerList");
  Orvane::RoleLayer* first = field().RoleLayer();
  world.Destroy(*first);
  world.Frame(playfield::kFrame);
  EXPECT_EQ(field().RoleLayer(), nullptr);
  // With the old component gone the accessor gives null, yet it must pick up a replacement added
  // later, so neither the old pointer nor the failed lookup may stick.
  auto& again = list.Find("RoleLayer")->AddComponent<Orvane::RoleLayer>();
  EXPECT_EQ(field().RoleLayer(), &again);
}

// ---- sliding the field ---------------------------------------------------------------------

struct SlideCase {
  const char* name;
  // True aims for height 7, false for height 0.
  bool isUp;
  float from, to;
  bool withCallback;
};

void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlideTest : public GameLayerTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, TheFieldSlidesToItsHeightInHalfASecond) {
  const SlideCase& c = GetParam();
  Load();
  manager().GameStart();  // fills the manager's play-field cache, as the main screen does
  engine::Transform& t = field().transform();
  t.SetLocalPosition({0, c.from, 0});
  auto& tweens = world.System<engine::Tweens>();
  // Counted first because other tweens may be running; the slide must add exactly one and remove
  // it when done, even if the field is already at its target.
  const std::size_t before = tweens.activeCount();
  int called = 0;
  // Stays empty in the case without a callback, which MoveLayerList() has to accept.
  std::function<void()> callback;
  if (c.withCallback) callback = [&] { ++called; };
  const double t0 = now();
  manager().MoveLayerList(c.isUp, callback);

  RunUntil(t0, 0.45);
  EXPECT_EQ(tweens.activeCount(), before + 1);
  EXPECT_EQ(called, 0);
  if (c.from != c.to) {
    EXPECT_NE(t.localPosition().y, c.to);
    // Positive once the field has left its start towards its target, in either direction: at
    // height 3, Up gives 3 * 7 = 21 and Back gives -4 * -7 = 28.
    EXPECT_GT((t.localPosition().y - c.from) * (c.to - c.from), 0) << "under way";
  }
  RunUntil(t0, 0.55);
  EXPECT_EQ(tweens.activeCount(), before);
  EXPECT_FLOAT_EQ(t.localPosition().y, c.to);
  EXPECT_FLOAT_EQ(t.localPosition().x, 0);
  EXPECT_EQ(called, c.withCallback ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, SlideTest,
                         ::testing::Values(SlideCase{"BackAtRestWithoutCallback", false, 0, 0, false},
                                           SlideCase{"Up", true, 0, 7, true}, SlideCase{"Back", false, 7, 0, true}),
                         [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

// ---- whole runs of the fixture's level 1 ----------------------------------------------------

// The boss's cue is left at about 2.2 s, the safe stretch runs from about 4.2 s to 5.0 s, and
// the attack lasts from about 5.7 s to 8.7 s (tests/fixtures/game/README.md).
class LevelRunTest : public GameLayerTest {
 public:
  void Prepare() {
    Load();
    manager().GameStart();  // builds level 1
    world.Frame(playfield::kFrame);
    StartRun();
  }
};

TEST_F(LevelRunTest, RunningStraightThroughDiesWhenTheAttackBegins) {
  Prepare();
  playfield::AttackLog attacks(world);
  // The ten-second limit ends the loop if the character does not die, so the assertion fails
  // instead of the test hanging.
  const double t0 = now();
  while (GameManager::isStart && now() < t0 + 10) world.Frame(playfield::kFrame);
  ASSERT_FALSE(GameManager::isStart);
  ASSERT_EQ(attacks.posts.size(), 1u);
  EXPECT_DOUBLE_EQ(attacks.posts[0].time, now()) << "died at the attack's start";
  EXPECT_NEAR(now() - t0, 5.7, 0.1);
  // The safe stretch was left near 5.0 s, before the attack at about 5.7 s.
  EXPECT_FALSE(player().IsSafety());
  RunUntil(now(), 3.05);
  EXPECT_TRUE(Shown("RevivePanel"));
}

TEST_F(LevelRunTest, HoldingInTheSafeStretchThroughTheAttackWinsTheLevel) {
  Prepare();
  playfield::AttackLog attacks(world);
  bool held = false, released = false;
  const double t0 = now();
  while (!Shown("WinPanel") && now() < t0 + 40) {
    // Touches as soon as the character is seen to be safe; the flag keeps the touch from being
    // queued again on later frames.
    if (!held && player().IsSafety()) {
      QueueTouch(true);
      held = true;
    }
    // Lets go once the latest post is false, meaning the attack is over, near 8.7 s. The empty()
    // test must come before back(), which needs an element.
    if (held && !released && !attacks.posts.empty() && !attacks.posts.back().isATK) {
      QueueTouch(false);
      released = true;
    }
    world.Frame(playfield::kFrame);
  }
  EXPECT_TRUE(held);
  EXPECT_TRUE(released);
  ASSERT_TRUE(Shown("WinPanel"));
  EXPECT_FALSE(Shown("RevivePanel"));
  EXPECT_EQ(manager().levelGetGoleNum, 5);
  EXPECT_FALSE(player().RoleMesh()->visible()) << "gone into the end effect";
  EXPECT_FLOAT_EQ(manager().moveSpeed, 1);

  // The next level's run starts with the character back.
  manager().GameStart();
  EXPECT_TRUE(player().RoleMesh()->visible());
  EXPECT_FALSE(player().IsSafety());
}

}  // namespace
