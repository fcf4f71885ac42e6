// The entry, the loading panel and the main screen on the start scene: labels, the start
// button, the level and settings buttons, the bus events it follows, the HUD letting touches
// through to the game.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/ui/slider.h"
#include "orvane/ui/panels/main_panel.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::ScreensTest {
namespace {

class MainScreenTest : public ScreensTest {
 protected:
  MainPanel& main() { return *ui().GetPanelByName<MainPanel>("MainPanel"); }
};

TEST_F(MainScreenTest, AFreshProfileOpensOnLevelOneWithNoGold) {
  Open();
  EXPECT_EQ(TextOf("Canvas/MainPanel/Level/LevelNumTXT"), "1");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/CurLevelNum"), "1");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/NextLevelNum"), "2");
  EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), "0");
  // The idle look; the loading panel handed over and is gone.
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
  EXPECT_TRUE(Active("Canvas/MainPanel/ButtonList/SettingBtn"));
  EXPECT_TRUE(Active("Canvas/MainPanel/Title/titleEffect"));
  EXPECT_EQ(At("Canvas/LoadingPanel"), nullptr);
  EXPECT_FALSE(ui().CurScenePanel().count("LoadingPanel"));
  EXPECT_EQ(ui().LayerList(), std::vector<std::string>{"MainPanel"});
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_FALSE(GameManager::IsMove());
  EXPECT_TRUE(world.platform().screenNeverSleeps);
}

TEST_F(MainScreenTest, AProfileFurtherOnOpensOnItsLevelAndGold) {
  UserManager::Instance().SetCurLevel(12);
  UserManager::Instance().SetGoldNum(1234567);
  Open();
  EXPECT_EQ(TextOf("Canvas/MainPanel/Level/LevelNumTXT"), "12");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/NextLevelNum"), "13");
  EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), "1234567");
}

TEST_F(MainScreenTest, LevelAndProgressFollowTheBus) {
  Open();
  EventBus::Instance().Post(EventCMD::LEVEL_CHANGE, 7);
  EXPECT_EQ(TextOf("Canvas/MainPanel/Level/LevelNumTXT"), "7");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/CurLevelNum"), "7");
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/NextLevelNum"), "8");
  EventBus::Instance().Post(EventCMD::LEVEL_CHANGE, 2147483647);
  EXPECT_EQ(TextOf("Canvas/MainPanel/LevelProgress/NextLevelNum"), "2147483647") << "held at the limit";

  engine::ui::Slider* progress = main().LevelProgress();
  ASSERT_NE(progress, nullptr);
  EventBus::Instance().Post(EventCMD::LEVEL_PROGRESS, 0.5f);
  EXPECT_FLOAT_EQ(progress->value(), 0.5f);
  EventBus::Instance().Post(EventCMD::LEVEL_PROGRESS, 1.5f);
  EXPECT_FLOAT_EQ(progress->value(), 1.0f) << "passed on; the slider keeps to its range";
  EventBus::Instance().Post(EventCMD::GOLD_NUM_CHANGE, 42);
  EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), "42");
}

TEST_F(MainScreenTest, TheStartButtonStartsTheRunAndPlaysTheTitleOnce) {
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_TRUE(GameManager::IsMove());
  EXPECT_EQ(pauses.got, std::vector<RoleState>{RoleState::Normal});
  EXPECT_FALSE(Active("Canvas/MainPanel/StartBtn"));
  EXPECT_FALSE(Active("Canvas/MainPanel/ButtonList"));
  EXPECT_EQ(Count("AddFirebaseEvent StarGame_1"), 1);
  engine::Animator* title = main().TitleEffectAni();
  ASSERT_NE(title, nullptr);
  world.Frame(kFrame);
  EXPECT_EQ(title->CurrentState(), "Play");
  Run(0.9);
  EXPECT_TRUE(Active("Canvas/MainPanel/Title/titleEffect"));
  Run(0.15);
  EXPECT_FALSE(Active("Canvas/MainPanel/Title/titleEffect"));
  // The level, the progress and the gold stay in sight during the run.
  EXPECT_TRUE(Active("Canvas/MainPanel/Level/LevelNumTXT"));
  EXPECT_TRUE(Active("Canvas/MainPanel/LevelProgress"));
  EXPECT_TRUE(Active("Canvas/MainPanel/Gold/GoldNumTXT"));
  EXPECT_GT(main().LevelProgress()->value(), 0) << "the track's progress";

  main().GameOver();
  EXPECT_FALSE(GameManager::IsStart());
  EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn"));
  EXPECT_TRUE(Active("Canvas/MainPanel/ButtonList"));
  EXPECT_TRUE(Active("Canvas/MainPanel/Title/titleEffect"));
}

TEST_F(MainScreenTest, TheLevelButtonOpensTheLevelSelectOnlyBetweenRuns) {
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_EQ(Click("Canvas/MainPanel/Level"), "") << "it takes the press";
  EXPECT_FALSE(ui().IsPanelShow("LevelPanel"));
  main().GameOver();
  EXPECT_EQ(Click("Canvas/MainPanel/Level"), "");
  EXPECT_TRUE(ui().IsPanelShow("LevelPanel"));
}

TEST_F(MainScreenTest, MenuButtonsOpenTheirPanelsByName) {
  Stub("SettingPanel");
  Stub("ShopPanel");
  Open();
  EXPECT_EQ(Click("Canvas/MainPanel/ButtonList/SettingBtn"), "");
  EXPECT_TRUE(ui().IsPanelShow("SettingPanel"));
  ui().HidePanel("SettingPanel", true, 0);
  EXPECT_EQ(Click("Canvas/MainPanel/Gold"), "");
  EXPECT_TRUE(ui().IsPanelShow("ShopPanel"));
  EXPECT_TRUE(ui().IsPanelShow("MainPanel")) << "pop-ups cover the main screen without hiding it";
}

TEST_F(MainScreenTest, KeyASwitchesToSlowMotionAndBack) {
  Open();
  float& scale = world.time().timeScale;
  const auto press = [&] {
    world.input().PressKey(engine::Key::A);
    world.Frame(kFrame);
  };
  press();
  EXPECT_FLOAT_EQ(scale, 0.1f);
  press();
  EXPECT_FLOAT_EQ(scale, 1.0f);
  scale = 0.5f;
  press();
  EXPECT_FLOAT_EQ(scale, 1.0f);
}

// Only buttons take the pointer: a touch anywhere else on the main screen reaches the game,
// idle or running.
TEST_F(MainScreenTest, TheHudLetsTouchesThroughToTheGame) {
  Open();
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world);
  const auto hitsAt = [&](float x, float y) { return events.Raycast({x, y}) != nullptr; };
  for (const auto& [x, y] : {std::pair{540.0f, 960.0f}, {540.0f, 200.0f}, {540.0f, 600.0f}, {100.0f, 1700.0f}})
    EXPECT_FALSE(hitsAt(x, y)) << "idle, at " << x << ", " << y;
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  for (const auto& [x, y] : {std::pair{540.0f, 960.0f}, {540.0f, 1400.0f}, {540.0f, 250.0f}})
    EXPECT_FALSE(hitsAt(x, y)) << "running, at " << x << ", " << y;
  Touch(true);
  EXPECT_FALSE(GameManager::IsMove()) << "held";
  Touch(false);
  EXPECT_TRUE(GameManager::IsMove());
}

TEST_F(MainScreenTest, TheLoadingPanelGoesByItselfWhenNoMainScreenTakesOver) {
  // A main panel template that is missing: the loading panel is left alone, and its own delayed
  // call closes it 2 s later.
  overlay.Write("Config/UI/MainPanel.asset", R"({"panelName": "MainPanel", "type": "Layer"})");
  overlay.Write("Prefabs/UI/MainPanel.prefab", R"({"name": "MainPanel", "components": [{"type": "BasePanel"}]})");
  ASSERT_TRUE(world.LoadScene("Scenes/Main"));
  Run(1.9);
  EXPECT_TRUE(ui().IsPanelShow("LoadingPanel"));
  Run(0.2);
  EXPECT_FALSE(ui().IsPanelShow("LoadingPanel"));
  EXPECT_FALSE(ui().CurScenePanel().count("LoadingPanel")) << "hidden and destroyed";
}

}  // namespace
}  // namespace Orvane::ScreensTest
