// The shop on its shipped template: opened by a gold button between runs, 100 gold for every
// rewarded advertisement the host reports as watched, nothing otherwise, and its close button.
#include "orvane/ui/panels/shop_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "tests/orvane/ui/panels/popup_fixture.h"

namespace Orvane::PopupTest {
namespace {

constexpr const char* kFree = "ShopPanel/FreeBg/FreeBtn";
constexpr double kAd = 2;  // the fixture host's advertisement, game seconds

class ShopPanelTest : public PopupTest {
 protected:
  /// The shop as a player opens it: the main screen's gold button.
  void OpenShop() {
    ASSERT_TRUE(Click("Home/Gold"));
    ASSERT_TRUE(ui().IsPanelShow(PanelName::Shop));
    world->Frame(kFrame);  // its first frame binds the buttons
  }
  std::string Counter(const std::string& panel) {
    engine::SceneObject* label = At(panel + "/Gold/GoldNumTXT");
    return label ? label->GetComponent<engine::ui::Text>()->text() : "(none)";
  }
  static int Gold() { return UserManager::Instance().GoldNum(); }
};

struct OutcomeCase {
  const char* name;
  AdOutcome outcome;
  int paid;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class ShopOutcomeTest : public ShopPanelTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ShopOutcomeTest, AnAdvertisementPaysOnlyWhenTheHostSaysItWasWatched) {
  Start(GetParam().outcome);
  UserManager::Instance().SetGoldNum(40);
  OpenShop();
  ASSERT_TRUE(Click(kFree));
  Run(kAd - 0.1);
  EXPECT_EQ(Gold(), 40) << "nothing before the host's reply";
  Run(30);
  EXPECT_EQ(Gold(), 40 + GetParam().paid);
  EXPECT_EQ(Counter("ShopPanel"), std::to_string(40 + GetParam().paid));
  EXPECT_EQ(Counter("Home"), std::to_string(40 + GetParam().paid));
  EXPECT_TRUE(ui().IsPanelShow(PanelName::Shop)) << "the shop stays open either way";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ShopOutcomeTest,
                         ::testing::Values(OutcomeCase{"Watched", AdOutcome::Success, ShopPanel::kFreeGold},
                                           OutcomeCase{"Failed", AdOutcome::Failure, 0},
                                           OutcomeCase{"NoReply", AdOutcome::Never, 0}),
                         [](const ::testing::TestParamInfo<OutcomeCase>& i) { return std::string(i.param.name); });

TEST_F(ShopPanelTest, EveryWatchedAdvertisementPaysAHundredAndTheCountersFollowAtOnce) {
  OpenShop();
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(Click(kFree));
    Run(kAd + 0.1);
    EXPECT_EQ(Gold(), 100 * n);
    EXPECT_EQ(Counter("ShopPanel"), std::to_string(100 * n));
  }
  // Host replies straight to the facade pay the same way, one reply for one request.
  ASSERT_TRUE(Click(kFree));
  world->inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_1"});
  world->Frame(kFrame);
  EXPECT_EQ(Gold(), 400);
  Run(kAd + 0.1);  // the simulated host's own reply finds no request waiting
  EXPECT_EQ(Gold(), 400);
  world->inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_0"});
  ASSERT_TRUE(Click(kFree));
  world->inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_0"});
  world->Frame(kFrame);
  EXPECT_EQ(Gold(), 400) << "a failure pays nothing";
}

TEST_F(ShopPanelTest, AnAdvertisementThatEndsAfterTheShopClosedStillPays) {
  OpenShop();
  ASSERT_TRUE(Click(kFree));
  ASSERT_TRUE(Click("ShopPanel/CloseBtn"));
  EXPECT_TRUE(ui().CurScenePanel().empty());
  Run(kAd + 0.1);
  EXPECT_EQ(Gold(), ShopPanel::kFreeGold);
  EXPECT_EQ(Counter("Home"), "100");
}

TEST_F(ShopPanelTest, ClosingDestroysTheShopAndLowersThePlayField) {
  GameManager::Instance().GameLayer();  // the field as the main screen's reset leaves it known
  engine::SceneObject* field = world->Find("LayerList");
  OpenShop();
  field->transform().SetLocalPosition({0, 7, 0});  // slid up while the shop shows
  ASSERT_TRUE(Click("ShopPanel/CloseBtn"));
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Shop));
  EXPECT_TRUE(ui().CurScenePanel().empty()) << "destroyed at once";
  EXPECT_GT(field->transform().localPosition().y, 0.1f) << "the slide takes half a second";
  Run(0.6);
  EXPECT_FLOAT_EQ(field->transform().localPosition().y, 0);
}

TEST_F(ShopPanelTest, ThePopUpUnderTheShopComesBackSixTenthsOfASecondAfterItCloses) {
  Show<BasePanel>(PanelName::Clothes);
  ASSERT_TRUE(Click("ClothesPanel/Gold")) << "the wardrobe's gold button opens the shop";
  ASSERT_TRUE(ui().IsPanelShow(PanelName::Shop));
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Clothes)) << "covered";
  world->Frame(kFrame);
  ASSERT_TRUE(Click("ShopPanel/CloseBtn"));
  Run(0.5);
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Clothes));
  Run(0.2);
  EXPECT_TRUE(ui().IsPanelShow(PanelName::Clothes));
}

TEST_F(ShopPanelTest, TheShopsOwnCounterIsADisplayAndTheBackKeyCloses) {
  OpenShop();
  EXPECT_FALSE(Clickable("ShopPanel/Gold")) << "no shop from inside the shop";
  world->input().PressKey(engine::Key::Escape);
  world->Frame(kFrame);
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Shop));
  EXPECT_TRUE(ui().CurScenePanel().empty());
}

TEST_F(ShopPanelTest, NoShopDuringARun) {
  GameManager::isStart = true;
  ASSERT_TRUE(Click("Home/Gold"));
  GameManager::isStart = false;
  EXPECT_FALSE(ui().IsPanelShow(PanelName::Shop));
}

}  // namespace
}  // namespace Orvane::PopupTest
