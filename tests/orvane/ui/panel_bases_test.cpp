// The panel bases: the delayed close button and the gold counter with its shop button. Clicks
// go through the UI event system at the button's rectangle.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gestures.h"
#include "engine/ui/text.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/run_watch.h"
#include "orvane/ui/panels/base_by_close.h"
#include "orvane/ui/panels/base_by_gold.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane::PanelBasesTest {

constexpr float kFrame = 1.0f / 60.0f;

/// A close-button panel as the screens make one: CloseBtnInit from its first frame.
class TestClosePanel : public BaseByClose {
 public:
  float showTime = 0;
  bool destroy = false;
  static inline int closes = 0;  // outlives a panel the click destroys
  void CloseBtnClick() override {
    ++closes;
    // The base does the actual closing; counting alone would leave the panel up.
    BaseByClose::CloseBtnClick();
  }

 protected:
  void OnStart() override { CloseBtnInit(showTime, destroy); }
};

class PanelBasesTest : public ::testing::Test {
 protected:
  PanelBasesTest() : world({.assetRoots = {ORVANE_FIXTURES "/panels"}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    // Registering the fields lets a panel's prefab set `showTime` and `destroy`, which OnStart
    // then hands to CloseBtnInit.
    world.types()
        .Register<TestClosePanel>("TestClosePanel")
        .Inherits<BaseByClose>(world.types())
        .Field("showTime", &TestClosePanel::showTime)
        .Field("destroy", &TestClosePanel::destroy);
    engine::SceneObject& canvas = world.CreateObject("Canvas");
    canvas.SetTag("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    // These statics outlive the world and the fixture, so a value left by an earlier test would
    // carry over.
    GameManager::isStart = false;
    GameManager::isMove = false;
    TestClosePanel::closes = 0;
  }
  // Runs even when an assertion ends a test early, so a run started by the gold button test can't
  // leak into later ones.
  ~PanelBasesTest() override { GameManager::isStart = false; }

  UIManager& ui() { return UIManager::Instance(); }
  // Shows the panel without delay and returns it as T. A panel that isn't found is reported by
  // name with EXPECT_NE; ASSERT_NE can't be used here, as it returns from the function without a
  // value. The panel's first frame has not run yet when this returns.
  template <class T>
  T& Show(const std::string& name) {
    ui().ShowPanel(name, 0);
    T* panel = ui().GetPanelByName<T>(name);
    EXPECT_NE(panel, nullptr) << name;
    return *panel;
  }
  // Null when the panel isn't registered or has no such child, so the tests check the result
  // before they use it.
  engine::SceneObject* Child(const std::string& panel, const std::string& path) {
    BasePanel* p = ui().GetPanelByName<BasePanel>(panel);
    return p ? p->object().Find(path) : nullptr;
  }
  /// A click at the centre of the object through the event system; false when it would not
  /// reach it (hidden, covered, not interactable).
  bool Click(engine::SceneObject* target) {
    if (!target) return false;
    // The answer is taken when the click is queued; its effects come in the frame that follows.
    // That frame also adds 1/60 s to a wait being timed.
    const bool ok = engine::ui::QueueClick(world, *target).ok;
    world.Frame(kFrame);
    return ok;
  }
  void Run(double seconds) { world.RunFor(seconds, kFrame); }

  // Declared above `world`, whose options read data.root() while it is being built.
  testsupport::TempAssets data;
  engine::World world;
};

// ---- close button -------------------------------------------------------------------------

TEST_F(PanelBasesTest, ADelayedCloseButtonShowsAfterItsDelayAndClosingDestroys) {
  Show<TestClosePanel>("CloseLater");
  world.Frame(kFrame);  // first frame: CloseBtnInit(2, true)
  engine::SceneObject* close = Child("CloseLater", "CloseBtn");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeSelf());
  EXPECT_FALSE(Click(close)) << "hidden: no click";
  // The wait is 2 s from the first frame. With the frame spent in Click this comes to about 1.92
  // s, still too early; the next 0.2 s goes past the mark.
  Run(1.9);
  EXPECT_FALSE(close->activeSelf());
  Run(0.2);
  EXPECT_TRUE(close->activeSelf());

  EXPECT_TRUE(Click(close));  // the panel is destroyed and freed by the click's frame
  EXPECT_EQ(TestClosePanel::closes, 1);
  // `close` points into the freed panel from here on, so the checks ask the manager only.
  EXPECT_FALSE(ui().IsPanelShow("CloseLater"));
  EXPECT_TRUE(ui().CurScenePanel().empty()) << "destroyed";
  EXPECT_TRUE(ui().PopList().empty());
}

TEST_F(PanelBasesTest, ACloseButtonWithoutDelayShowsAtOnceAndClosingOnlyHides) {
  TestClosePanel& panel = Show<TestClosePanel>("CloseNow");
  world.Frame(kFrame);
  engine::SceneObject* close = Child("CloseNow", "CloseBtn");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->activeSelf()) << "authored hidden, shown by CloseBtnInit(0, false)";
  EXPECT_TRUE(Click(close));
  EXPECT_EQ(TestClosePanel::closes, 1);
  EXPECT_FALSE(ui().IsPanelShow("CloseNow"));
  // The same address shows that the panel was kept and not loaded again.
  EXPECT_EQ(ui().GetPanelByName<TestClosePanel>("CloseNow"), &panel) << "hidden, not destroyed";
}

TEST_F(PanelBasesTest, TheCloseListenerIsAddedOnceAndAgainOnlyForANewButton) {
  TestClosePanel& panel = Show<TestClosePanel>("CloseNow");
  // The lookup itself adds the listener; a repeated one returns the same button without adding
  // another.
  engine::ui::Button* button = panel.CloseBtn();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(panel.CloseBtn(), button);
  EXPECT_EQ(button->onClick.listenerCount(), 1u);

  // The button is replaced: the next lookup finds the new one and listens to it.
  engine::SceneObject& old = button->object();
  // The old button goes in the frame below; a lookup before that could still find it.
  world.Destroy(old);
  world.Frame(kFrame);
  // The name has to match the child that CloseBtn() looks for.
  engine::SceneObject& fresh = world.CreateObject("CloseBtn", &panel.object());
  engine::ui::Button* newButton = panel.CloseBtn();
  ASSERT_NE(newButton, nullptr);
  EXPECT_EQ(&newButton->object(), &fresh) << "the button was added to the bare child";
  EXPECT_EQ(newButton->onClick.listenerCount(), 1u);
  // A count of one means the new button is wired to CloseBtnClick, and only once.
  newButton->onClick.Invoke();
  EXPECT_EQ(TestClosePanel::closes, 1);
}

TEST_F(PanelBasesTest, HidingAWaitingPanelCancelsItsRevealAndAReopenedOneWaitsAfresh) {
  Show<TestClosePanel>("CloseLater");
  world.Frame(kFrame);
  // Halfway through the 2 s wait, so the first timer is still pending when the panel goes.
  Run(1);
  ui().HidePanel("CloseLater", true, 0);
  // The destroyed copy has to be gone before the name is shown again, so that the second show
  // loads a fresh one.
  world.Frame(kFrame);
  ASSERT_TRUE(ui().CurScenePanel().empty());
  EXPECT_FALSE(TimerTagPending("CloseBtnInvokeShow"));

  Show<TestClosePanel>("CloseLater");
  world.Frame(kFrame);
  engine::SceneObject* close = Child("CloseLater", "CloseBtn");
  ASSERT_NE(close, nullptr);
  // A timer left from the first copy would have had 1 s to go and would fire within these 1.5 s.
  // After the next 0.6 s the new wait of 2 s is over as well.
  Run(1.5);
  EXPECT_FALSE(close->activeSelf()) << "a fresh 2 s wait";
  Run(0.6);
  EXPECT_TRUE(close->activeSelf());
}

TEST_F(PanelBasesTest, DisablingAnyCloseButtonPanelCancelsEveryPendingReveal) {
  Show<TestClosePanel>("CloseLater");
  world.Frame(kFrame);
  // A second close-button panel (a title: it covers nothing), shown and closed while the first
  // one waits.
  Show<TestClosePanel>("CloseNow");
  world.Frame(kFrame);
  ASSERT_TRUE(ui().IsPanelShow("CloseLater"));
  // CloseNow has no reveal of its own pending, yet disabling it cancels by tag and not by panel.
  ui().HidePanel("CloseNow", false, 0);  // disables it: the shared tag is cancelled
  // Longer than the 2 s wait, so a reveal that was still pending would have happened.
  Run(3);
  engine::SceneObject* close = Child("CloseLater", "CloseBtn");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(ui().IsPanelShow("CloseLater"));
  EXPECT_FALSE(close->activeSelf()) << "its reveal went with the other panel's";
}

TEST_F(PanelBasesTest, AMissingCloseButtonIsLoggedAndTheInitDoesNothingElse) {
  // The failing lookup comes with the panel's first frame, so the capture has to start before it.
  engine::LogCapture logs;
  Show<TestClosePanel>("BareClose");
  world.Frame(kFrame);
  // Exactly one: the init stops at the failed lookup and doesn't try again.
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "GameObject:CloseBtn  By want to GetComponent is Null"), 1u);
  EXPECT_TRUE(ui().IsPanelShow("BareClose"));
}

// ---- gold ----------------------------------------------------------------------------------

engine::ui::Text& Label(BaseByGold& panel) {
  engine::ui::Text* label = panel.GoldNumTXT();
  EXPECT_NE(label, nullptr);
  return *label;
}

TEST_F(PanelBasesTest, TheGoldCounterFollowsGoldWhileEnabledAndCatchesUpWhenShownAgain) {
  // Set before the panel opens, so the first text has to come from the profile and not from a
  // later event.
  UserManager::Instance().SetGoldNum(1234567);
  BaseByGold& panel = Show<BaseByGold>("GoldPanel");
  EXPECT_EQ(Label(panel).text(), "1234567") << "a plain number, no separators";
  UserManager::Instance().SetGoldNum(12);
  EXPECT_EQ(Label(panel).text(), "12");
  // The profile still holds 12, so 99 shows that the label takes the number from the event and
  // doesn't read the profile again.
  EventBus::Instance().Post(EventCMD::GOLD_NUM_CHANGE, 99);
  EXPECT_EQ(Label(panel).text(), "99") << "the payload is the total shown";

  // Hidden (covered by another layer), it hears nothing; shown again it reads the profile.
  ui().ShowPanel("L1", 0);
  ASSERT_FALSE(ui().IsPanelShow("GoldPanel"));
  UserManager::Instance().SetGoldNum(-5);
  EXPECT_EQ(Label(panel).text(), "99");
  // Removing the covering layer brings GoldPanel back, and being enabled again is what makes it
  // read -5.
  ui().HidePanel("L1", false, 0);
  ASSERT_TRUE(ui().IsPanelShow("GoldPanel"));
  EXPECT_EQ(Label(panel).text(), "-5");
}

TEST_F(PanelBasesTest, TheGoldButtonOpensTheShopOnlyBetweenRuns) {
  BaseByGold& panel = Show<BaseByGold>("GoldPanel");
  // The lookup that finds the button also adds the click listener, so a repeated call must not add
  // it twice.
  engine::ui::Button* gold = panel.AddGoldBtn();
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->onClick.listenerCount(), 1u);
  EXPECT_EQ(panel.AddGoldBtn(), gold);
  EXPECT_EQ(gold->onClick.listenerCount(), 1u) << "added at the lookup only";

  GameManager::isStart = true;
  // The click does arrive; it is the handler that leaves the shop closed while `isStart` is set.
  EXPECT_TRUE(Click(&gold->object()));
  EXPECT_FALSE(ui().IsPanelShow("ShopPanel")) << "during a run the button does nothing";
  GameManager::isStart = false;
  EXPECT_TRUE(Click(&gold->object()));
  EXPECT_TRUE(ui().IsPanelShow("ShopPanel"));
}

TEST_F(PanelBasesTest, AGoldButtonNotInteractableAtItsLookupNeverOpensTheShop) {
  BaseByGold& panel = Show<BaseByGold>("GoldDisplay");
  engine::ui::Button* gold = panel.AddGoldBtn();
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->onClick.listenerCount(), 0u);
  EXPECT_EQ(Label(panel).text(), "0");
  // The lookup decides once whether to listen. Enabling the button later lets the click through,
  // but nothing is listening to it.
  gold->SetInteractable(true);
  EXPECT_TRUE(Click(&gold->object()));
  EXPECT_FALSE(ui().IsPanelShow("ShopPanel"));
}

TEST_F(PanelBasesTest, MissingGoldChildrenAreLoggedAndLeaveNoCounter) {
  engine::LogCapture logs;
  BaseByGold& panel = Show<BaseByGold>("BareGold");
  EXPECT_EQ(panel.GoldNumTXT(), nullptr);
  // The count is open upwards, as a further lookup of the button may log again.
  EXPECT_GE(logs.Count(engine::LogLevel::Error, "GameObject:Gold  By want to GetComponent is Null"), 1u);
  EXPECT_EQ(logs.Count(engine::LogLevel::Error, "GoldNumTXT"), 0u) << "no gold button: no label lookup";
  UserManager::Instance().SetGoldNum(3);  // nothing to write into, and no crash
}

}  // namespace Orvane::PanelBasesTest
