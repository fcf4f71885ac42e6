// The first level's guide with its shipped template on the game fixture's play field: it comes
// up when the character first reaches safety on level 1 and holds the track; a touch anywhere,
// the hint itself included, reaches the game screen, closes it and holds the run; lifted while
// the boss is out, the guide comes back and the character stays; lifted once the attack is
// over, the run goes on. Later levels never show it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/gestures.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"
#include "tests/orvane/game/play_field.h"

namespace playfield {
namespace {

std::string Shipped(const std::string& path) {
  std::ifstream in(std::string(ORVANE_ASSETS) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GuideFlowTest : public PlayFieldTest {
 protected:
  GuideFlowTest() {
    // The shipped guide in front of the fixture's stand-in.
    for (const char* file : {"Prefabs/UI/GuidePanel.prefab", "Config/UI/GuidePanel.asset"})
      overlay.Write(file, Shipped(file));
  }
  bool GuideShows() { return Orvane::UIManager::Instance().IsPanelShow(Orvane::PanelName::Guide); }
  /// Runs until the guide shows, at most `seconds`; false when it never did.
  bool RunUntilGuide(double seconds) {
    const double end = now() + seconds;
    while (now() < end && !GuideShows()) world.Frame(kFrame);
    return GuideShows();
  }
  /// The main screen's steps: the level is built, then the start button sets the run going.
  void Play(int unlocked) {
    Orvane::UserManager::Instance().SetCurLevel(1);
    Load(unlocked);
    manager().GameStart();
    world.Frame(kFrame);
    StartRun();
  }
  void TouchAndFrame(bool down) {
    QueueTouch(down);
    world.Frame(kFrame);
  }
  float TrackX() { return world.Find("LayerList")->Find("BarrierLayer")->transform().localPosition().x; }
};

TEST_F(GuideFlowTest, OnLevelOneTheGuideHoldsTheTrackUntilATouchOnTheHint) {
  Play(1);
  ASSERT_TRUE(RunUntilGuide(6)) << "the character reaches the shelter about 4.2 s in";
  engine::SceneObject* tile = world.Find("Canvas")->Find("GuidePanel/Tile");
  ASSERT_NE(tile, nullptr);
  EXPECT_TRUE(tile->activeInHierarchy());
  EXPECT_FLOAT_EQ(manager().moveSpeed, 0);
  const float heldAt = TrackX();
  Run(1);
  EXPECT_FLOAT_EQ(TrackX(), heldAt) << "the track waits for the player";
  EXPECT_TRUE(GuideShows());

  // The finger goes down on the hint itself: nothing in the guide takes it from the game screen.
  const auto onHint = engine::ui::ScreenCenter(*tile);
  ASSERT_TRUE(onHint.has_value());
  world.input().QueuePointer({engine::PointerPhase::Down, *onHint});
  world.Frame(kFrame);
  EXPECT_FALSE(GuideShows());
  EXPECT_EQ(world.Find("Canvas")->Find("GuidePanel"), nullptr) << "closed for good: the next shelter's guide is new";
  EXPECT_FLOAT_EQ(manager().moveSpeed, 1);
  EXPECT_FALSE(Orvane::GameManager::isMove) << "the finger holds the run in the shelter";
  world.input().QueuePointer({engine::PointerPhase::Up, *onHint});
  Run(0.5);
  EXPECT_TRUE(GuideShows()) << "lifted while the boss is out: the guide again";
  EXPECT_FLOAT_EQ(TrackX(), heldAt) << "the character stays in the shelter";
  EXPECT_FLOAT_EQ(manager().moveSpeed, 0);

  // Held through the attack and lifted after it, the run goes on; no death on the way.
  TouchAndFrame(true);
  EXPECT_FALSE(GuideShows());
  Run(4);
  EXPECT_FALSE(player().IsBossAttacking()) << "the attack is over";
  EXPECT_TRUE(Orvane::GameManager::isStart) << "the character lived through it";
  Run(0.3);
  TouchAndFrame(false);
  Run(0.5);
  EXPECT_FALSE(GuideShows());
  EXPECT_LT(TrackX(), heldAt) << "lifted, the run goes on";
}

// While the guide is in force, whatever the player does in the shelter, a tap or a hold, the
// attack cannot catch the character there: only a finger held through it lets the boss attack.
TEST_F(GuideFlowTest, TapsInTheShelterOnLevelOneNeverWalkIntoTheAttack) {
  Play(1);
  ASSERT_TRUE(RunUntilGuide(6));
  for (int tap = 0; tap < 20; ++tap) {
    TouchAndFrame(true);
    TouchAndFrame(false);
    Run(0.5);
    ASSERT_TRUE(Orvane::GameManager::isStart) << "tap " << tap;
    EXPECT_TRUE(GuideShows()) << "tap " << tap;
  }
}

TEST_F(GuideFlowTest, OnceLevelTwoIsUnlockedLevelOneRunsWithoutTheGuide) {
  Play(2);
  EXPECT_FALSE(RunUntilGuide(6));
  EXPECT_LT(TrackX(), -21) << "the character went past the shelter's entry";
  EXPECT_FLOAT_EQ(manager().moveSpeed, 1);
}

}  // namespace
}  // namespace playfield
