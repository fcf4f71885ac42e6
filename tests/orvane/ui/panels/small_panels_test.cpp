// The rewards, clothes and capsule panels on their shipped templates, through real clicks.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/sdk/simulated_host_sdk.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/capsule_panel.h"
#include "orvane/ui/panels/clothes_panel.h"
#include "orvane/ui/panels/rewards_panel.h"
#include "tests/orvane/ui/panels/popup_fixture.h"

namespace Orvane::PopupTest {
namespace {

using SmallPanelsTest = PopupTest;

// ---- rewards -------------------------------------------------------------------------------

TEST_F(SmallPanelsTest, TheRewardsCloseButtonComesAfterTwoSecondsAndTheAdButtonGrantsNothing) {
  // Seven gold is the known starting balance. It must still read 7 after both the ad button and
  // the close button have been pressed, which shows that neither of them pays.
  UserManager::Instance().SetGoldNum(7);
  Show<RewardsPanel>(PanelName::Rewards);
  EXPECT_FALSE(Clickable("RewardsPanel/CloseBtn"));
  ASSERT_TRUE(Click("RewardsPanel/AdsBtn"));
  // Whether an advertisement is running is read from the simulated host, so the base SDK is cast
  // to it. The assert ends the test before the pointer is used if some other SDK is installed.
  auto* host = dynamic_cast<SimulatedHostSDK*>(SDKManager::Instance().baseSdk());
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->AdSecondsLeft()) << "no advertisement is asked for";
  Run(1.9);  // the close button waits 2 s
  EXPECT_FALSE(Clickable("RewardsPanel/CloseBtn"));
  Run(0.2);
  ASSERT_TRUE(Click("RewardsPanel/CloseBtn"));
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Rewards));
  // IsPanelShow is also false for a panel that is kept but hidden, so the empty registry is what
  // tells a destroyed panel from a hidden one.
  EXPECT_TRUE(ui().CurScenePanel().empty()) << "destroyed";
  EXPECT_EQ(UserManager::Instance().GoldNum(), 7);

  // A new opening waits afresh.
  Show<RewardsPanel>(PanelName::Rewards);
  Run(1.9);  // the close button waits 2 s
  EXPECT_FALSE(Clickable("RewardsPanel/CloseBtn"));
  Run(0.2);
  EXPECT_TRUE(Clickable("RewardsPanel/CloseBtn"));
}

// ---- capsule -------------------------------------------------------------------------------

TEST_F(SmallPanelsTest, TheCapsuleClosesAtOnceAndIsGone) {
  Show<CapsulePanel>(PanelName::Capsule);
  ASSERT_TRUE(Click("CapsulePanel/CloseBtn"));
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Capsule));
  EXPECT_TRUE(ui().CurScenePanel().empty());
}

// ---- clothes -------------------------------------------------------------------------------

class ClothesTest : public PopupTest {
 protected:
  // Pages are numbered from 1, as in the template's object names. activeInHierarchy takes the
  // parents into account, so a page under a hidden wardrobe does not count as showing, and a
  // missing page gives false.
  bool PageShows(int i) {
    engine::SceneObject* page = At("ClothesPanel/InfoPanel/ToPanel_" + std::to_string(i));
    return page && page->activeInHierarchy();
  }
  bool TabOn(int i) {
    return At("ClothesPanel/InfoPanel/ToggleGroup/Tg_" + std::to_string(i))->GetComponent<engine::ui::Toggle>()->isOn();
  }
};

TEST_F(ClothesTest, TheTabsAndPagesAreCollectedAtCreation) {
  ClothesPanel& panel = Show<ClothesPanel>(PanelName::Clothes);
  for (int i = 0; i < ClothesPanel::kTabs; ++i) {
    // The panel counts its tabs from 0 and the template from 1, so index 0 must give Tg_1 and
    // ToPanel_1.
    const std::string n = std::to_string(i + 1);
    ASSERT_NE(panel.Toggle(i), nullptr) << n;
    EXPECT_EQ(&panel.Toggle(i)->object(), At("ClothesPanel/InfoPanel/ToggleGroup/Tg_" + n));
    EXPECT_EQ(panel.TogglePanel(i), At("ClothesPanel/InfoPanel/ToPanel_" + n));
  }
}

TEST_F(ClothesTest, ATabShowsItsPageThroughTheTemplateAndThePanelKeepsNoState) {
  ClothesPanel& panel = Show<ClothesPanel>(PanelName::Clothes);
  EXPECT_TRUE(TabOn(1));
  EXPECT_TRUE(PageShows(1));
  EXPECT_FALSE(PageShows(2));
  EXPECT_FALSE(PageShows(3));

  struct Step {
    int click;
    int shown;  // the one tab on and page showing after the click
  };
  // Tab 3 is clicked twice on purpose: a click on the tab that is already on must leave it on,
  // with its page still showing, rather than switch everything off.
  for (const Step s : {Step{2, 2}, Step{3, 3}, Step{3, 3}, Step{1, 1}}) {
    SCOPED_TRACE(s.click);
    ASSERT_TRUE(Click("ClothesPanel/InfoPanel/ToggleGroup/Tg_" + std::to_string(s.click)));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(TabOn(i), i == s.shown) << i;
      EXPECT_EQ(PageShows(i), i == s.shown) << i;
    }
    // The index stays 0 even while tab 2 or 3 is on, so it cannot be used to find out which page
    // is showing.
    EXPECT_EQ(panel.CurToggleIndex(), 0);
  }
}

TEST_F(ClothesTest, ClosingDestroysTheWardrobeAndLowersThePlayField) {
  GameManager::Instance().GameLayer();
  engine::SceneObject* field = world->Find("LayerList");
  UserManager::Instance().SetGoldNum(250);
  Show<ClothesPanel>(PanelName::Clothes);
  EXPECT_EQ(At("ClothesPanel/Gold/GoldNumTXT")->GetComponent<engine::ui::Text>()->text(), "250");
  // The field is raised to 7 by hand so that its return to 0 can be seen. Without this it might
  // already rest at 0 and the last check would prove nothing.
  field->transform().SetLocalPosition({0, 7, 0});
  ASSERT_TRUE(Click("ClothesPanel/InfoPanel/CloseBtn"));
  EXPECT_TRUE(ui().CurScenePanel().empty());
  Run(0.6);
  EXPECT_FLOAT_EQ(field->transform().localPosition().y, 0);

  Show<ClothesPanel>(PanelName::Clothes);
  world->input().PressKey(engine::Key::Escape);
  world->Frame(kFrame);
  EXPECT_TRUE(ui().CurScenePanel().empty()) << "the back key presses its close button";
}

}  // namespace
}  // namespace Orvane::PopupTest
