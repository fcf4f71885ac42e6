// The entry, the loading panel and the main screen on the start scene: labels, the start
// button, the level and settings buttons, the bus events it follows, the HUD letting touches
// through to the game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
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

// A level with no usable configuration at or below it has no track: the start button says so
// on the screen and in the log and starts nothing; a level that has one starts as usual and the
// notice goes.
TEST_F(MainScreenTest, TheStartButtonRefusesALevelWithoutATrackAndSaysWhy) {
  overlay.Write("Config/Level/00001.asset", R"({"endPositionX": "far"})");  // the only level at or below 1
  Open();
  const std::string why = "Level 1 cannot be played: no usable level configuration at or below Config/Level/00001";
  for (int press = 0; press < 2; ++press) {
    engine::LogCapture log;
    ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
    EXPECT_FALSE(GameManager::IsStart());
    EXPECT_TRUE(Active("Canvas/MainPanel/StartBtn")) << "the idle look stays";
    EXPECT_TRUE(Active("Canvas/MainPanel/Notice"));
    EXPECT_EQ(TextOf("Canvas/MainPanel/Notice/NoticeTXT"), why);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, why), 1u);
    EXPECT_EQ(Count("AddFirebaseEvent StarGame_1"), 0);
  }
  UserManager::Instance().SetCurLevel(2);  // as the level select does
  GameManager::Instance().GameStart();
  world.Frame(kFrame);
  EXPECT_FALSE(Active("Canvas/MainPanel/Notice")) << "it spoke of level 1";
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_FALSE(Active("Canvas/MainPanel/Notice"));
}

TEST_F(MainScreenTest, TheLevelButtonOpensTheLevelSelectOnlyBetweenRuns) {
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_EQ(Click("Canvas/MainPanel/Level"), "takes no pointer (no hit-tested graphic)") << "the touch is the game's";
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

// With a main screen the back key is the game's (a pop-up closes, a run pauses, the idle screen
// asks first: pause_panel_test.cpp); only without one does it quit at once.
TEST_F(MainScreenTest, TheBackKeyQuitsAtOnceOnlyWithoutAMainScreen) {
  EXPECT_TRUE(MainPanel::BackKeyQuits()) << "no panels at all: nothing to keep the game";
  Unlocked(2);
  Open();
  EXPECT_FALSE(MainPanel::BackKeyQuits()) << "the idle main screen asks";
  ASSERT_EQ(Click("Canvas/MainPanel/ButtonList/SettingBtn"), "");
  EXPECT_FALSE(MainPanel::BackKeyQuits()) << "over the settings";
  ui().HidePanel("SettingPanel", true, 0);
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_FALSE(MainPanel::BackKeyQuits()) << "during the run";
  ui().HidePanel("MainPanel", true, 0);
  world.Frame(kFrame);
  EXPECT_TRUE(MainPanel::BackKeyQuits()) << "the main screen gone";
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
// idle or running; while a run is started the buttons too (the gold box and the level box) let
// every touch through, and a finger on them holds the run; only the pause button takes one.
TEST_F(MainScreenTest, TheHudLetsTouchesThroughToTheGame) {
  Open();
  engine::ui::EventSystem& events = engine::ui::EventSystem::Of(world);
  const auto hitsAt = [&](float x, float y) { return events.Raycast({x, y}) != nullptr; };
  const auto hitsBox = [&](const std::string& path) {
    return events.Raycast(*engine::ui::ScreenCenter(*At(path))) != nullptr;
  };
  for (const auto& [x, y] : {std::pair{540.0f, 960.0f}, {540.0f, 200.0f}, {540.0f, 600.0f}, {100.0f, 1700.0f}})
    EXPECT_FALSE(hitsAt(x, y)) << "idle, at " << x << ", " << y;
  for (const char* box : {"Canvas/MainPanel/Gold", "Canvas/MainPanel/Level"}) EXPECT_TRUE(hitsBox(box)) << "idle";
  EXPECT_FALSE(Active("Canvas/MainPanel/PauseBtn")) << "idle: nothing to pause";
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  for (const auto& [x, y] : {std::pair{540.0f, 960.0f}, {540.0f, 1400.0f}, {540.0f, 250.0f}})
    EXPECT_FALSE(hitsAt(x, y)) << "running, at " << x << ", " << y;
  EXPECT_TRUE(hitsBox("Canvas/MainPanel/PauseBtn")) << "the one element of the HUD a run's finger can press";
  for (const char* box : {"Canvas/MainPanel/Gold", "Canvas/MainPanel/Level"}) {
    EXPECT_FALSE(hitsBox(box)) << "running, " << box;
    world.input().QueuePointer({engine::PointerPhase::Down, *engine::ui::ScreenCenter(*At(box)), 0});
    world.Frame(kFrame);
    EXPECT_FALSE(GameManager::IsMove()) << "held on " << box;
    Touch(false);
    EXPECT_TRUE(GameManager::IsMove());
  }
  Touch(true);
  EXPECT_FALSE(GameManager::IsMove()) << "held";
  Touch(false);
  EXPECT_TRUE(GameManager::IsMove());
  main().GameOver();
  for (const char* box : {"Canvas/MainPanel/Gold", "Canvas/MainPanel/Level"}) EXPECT_TRUE(hitsBox(box)) << "idle again";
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

// The screens fixture's start scene is the shipped one with the fixture's play field: the roots
// of the screens are the shipped ones, as written, in the same order.
TEST(ScreenFixture, ItsStartSceneHasTheShippedScreens) {
  const auto screens = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& root : scene.at("roots"))
      for (const char* name : {"SDKManager", "Main", "Canvas"})
        if (root.value("name", "") == name) out.push_back(root);
    return out;
  };
  const std::vector<nlohmann::json> shipped = screens(ORVANE_ASSETS "/Scenes/Main.scene");
  ASSERT_EQ(shipped.size(), 3u);
  EXPECT_EQ(screens(ORVANE_FIXTURES "/screens/Scenes/Main.scene"), shipped);
}

// The canvas keeps between the reference width and height (match 0.5): on a tall phone and on a
// tablet every button of the main screen and of the level select lies on the screen.
TEST(ScreenShapes, EveryButtonLiesOnTheScreen) {
  for (const engine::ScreenSize shape : {engine::ScreenSize{1080, 1920}, engine::ScreenSize{1080, 2340},
                                         engine::ScreenSize{1536, 2048}, engine::ScreenSize{720, 1280}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    struct Shaped : ScreensTest {
      void TestBody() override {}
    } t;
    t.world.platform().screen = shape;
    t.Open();
    ASSERT_EQ(t.Click("Canvas/MainPanel/Level"), "");
    t.world.Frame(kFrame);
    engine::SceneObject* canvas = t.world.Find("Canvas");
    const engine::ui::Rect screen = engine::ui::RectTransform::Of(*canvas)->worldRect();
    const int buttons = t.ButtonsOnTheScreen(
        *canvas, [](const engine::SceneObject& o) { return o.name().rfind("Item_", 0) == 0; });  // rows scroll
    EXPECT_EQ(buttons, 6) << "start, level, gold, settings, the wardrobe, the list's close";
    const engine::ui::Rect list = engine::ui::RectTransform::Of(*t.At("Canvas/LevelPanel/LevelList"))->worldRect();
    EXPECT_GE(list.y, screen.y);
    EXPECT_LE(list.y + list.height, screen.y + screen.height);
  }
}

}  // namespace
}  // namespace Orvane::ScreensTest
