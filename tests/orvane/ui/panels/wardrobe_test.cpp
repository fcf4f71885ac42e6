// The wardrobe on the start scene, as a player reaches it: the main screen's button, the cards,
// the confirmation and its buttons, the back key, and the play field wearing what is put on.
#include <gtest/gtest.h>

#include <random>

#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "orvane/core/util.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/ui/panels/clothes_panel.h"
#include "orvane/ui/panels/main_panel.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::ScreensTest {
namespace {

const char* const kCards = "Canvas/ClothesPanel/InfoPanel/ToPanel_";
const char* const kConfirm = "Canvas/ClothesPanel/Confirm";

class WardrobeTest : public ScreensTest {
 public:  // the screen shapes' cases use the helpers too
  /// The start scene on a profile with `gold`, then the wardrobe opened from the main screen.
  void OpenWardrobe(int gold) {
    UserManager::Instance().SetGoldNum(gold);
    Open();
    ASSERT_EQ(Click("Canvas/MainPanel/ButtonList/ClothesBtn"), "");
    world.Frame(kFrame);
    ASSERT_TRUE(Active("Canvas/ClothesPanel"));
  }
  static std::string Card(int page, int card) {
    return kCards + std::to_string(page) + "/Item_" + std::to_string(card);
  }
  ClothesManager& Clothes() { return ClothesManager::Instance(); }
  const ClothesItem& Item(ClothesKind kind, int i) { return Clothes().Catalogue(kind).at(static_cast<std::size_t>(i)); }
  std::string Plain(const std::string& path) {
    engine::SceneObject* o = At(path);
    auto* label = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return label ? label->PlainText() : "<no label at " + path + ">";
  }
  /// The character on the play field ("Role_<id>"), the one not being destroyed.
  engine::SceneObject* Character() {
    engine::SceneObject* layer = world.Find("LayerList")->Find("RoleLayer");
    for (std::size_t i = 0; i < layer->childCount(); ++i)
      if (!layer->child(i)->destroyPending()) return layer->child(i);
    return nullptr;
  }
  /// A tap at the centre of `path` as it is now, `times` times, one frame apart: what a fast
  /// finger does, whatever comes up under it after the first.
  void Taps(const std::string& path, int times) {
    const std::optional<engine::Vec2> at = engine::ui::ScreenCenter(*At(path));
    ASSERT_TRUE(at);
    for (int i = 0; i < times; ++i) {
      engine::ui::QueueTap(world, *at, 1);
      world.Frame(kFrame);
    }
  }
};

TEST_F(WardrobeTest, TheCardsShowEachItemItsPriceAndTheOneInUse) {
  OpenWardrobe(200);
  const engine::Color inUse{1.0f, 0.643f, 0.278f, 1};
  for (int page = 1; page <= 3; ++page) {
    const std::vector<ClothesItem>& items = Clothes().Catalogue(kClothesKinds[static_cast<std::size_t>(page - 1)]);
    for (int card = 1; card <= 6; ++card) {
      SCOPED_TRACE(Card(page, card));
      engine::SceneObject* root = At(Card(page, card));
      ASSERT_NE(root, nullptr);
      if (static_cast<std::size_t>(card) > items.size()) {
        EXPECT_FALSE(root->activeSelf()) << "no item: no card";
        continue;
      }
      const ClothesItem& item = items[static_cast<std::size_t>(card - 1)];
      EXPECT_TRUE(root->activeSelf());
      EXPECT_EQ(TextOf(Card(page, card) + "/Name"), item.name);
      EXPECT_GT(At(Card(page, card) + "/Figure")->childCount(), 0u) << "the look, drawn from its template";
      const bool free = item.price == 0;
      EXPECT_EQ(At(Card(page, card) + "/Price")->activeSelf(), !free);
      EXPECT_EQ(At(Card(page, card) + "/State")->activeSelf(), free);
      if (free) {
        EXPECT_EQ(TextOf(Card(page, card) + "/State"), "In use");
        EXPECT_EQ(root->GetComponent<engine::ui::Image>()->color(), inUse);
      } else {
        EXPECT_EQ(TextOf(Card(page, card) + "/Price"), std::to_string(item.price));
        EXPECT_NE(root->GetComponent<engine::ui::Image>()->color(), inUse);
        const engine::Color price = At(Card(page, card) + "/Price")->GetComponent<engine::ui::Text>()->color();
        EXPECT_EQ(price.g > 0.8f, item.price <= 200) << "the price is red when the gold is short";
      }
    }
  }
}

TEST_F(WardrobeTest, BuyingAsksFirstThenTakesTheGoldOnceAndTheRunWearsIt) {
  OpenWardrobe(200);
  const ClothesItem rosa = Item(ClothesKind::Role, 1);
  ASSERT_EQ(Click(Card(1, 2)), "");
  ASSERT_TRUE(Active(kConfirm));
  EXPECT_EQ(Plain(std::string(kConfirm) + "/Box/Text"),
            "Buy " + rosa.name + "\nfor " + std::to_string(rosa.price) + " gold?");
  EXPECT_TRUE(Active(std::string(kConfirm) + "/Box/BuyBtn"));
  EXPECT_FALSE(Active(std::string(kConfirm) + "/Box/GoldBtn"));
  EXPECT_GT(At(std::string(kConfirm) + "/Box/Figure")->childCount(), 0u);
  EXPECT_EQ(UserManager::Instance().GoldNum(), 200) << "nothing is paid for a look";

  ASSERT_EQ(Click(std::string(kConfirm) + "/Box/BuyBtn"), "");
  EXPECT_FALSE(Active(kConfirm));
  EXPECT_EQ(UserManager::Instance().GoldNum(), 200 - rosa.price);
  EXPECT_EQ(TextOf("Canvas/ClothesPanel/Gold/GoldNumTXT"), std::to_string(200 - rosa.price));
  EXPECT_EQ(TextOf(Card(1, 2) + "/State"), "In use");
  EXPECT_EQ(TextOf(Card(1, 1) + "/State"), "Owned");
  EXPECT_EQ(UserManager::Instance().RoleID(), rosa.id);
  EXPECT_EQ(Character()->name(), "Role_" + std::to_string(rosa.id)) << "the play field wears it at once";
  world.Frame(kFrame);
  EXPECT_EQ(world.Find("LayerList")->Find("RoleLayer")->childCount(), 1u) << "the old character is gone";

  // The next run is played by it.
  ASSERT_EQ(Click("Canvas/ClothesPanel/InfoPanel/CloseBtn"), "");
  Run(0.7);
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  Run(1);
  EXPECT_EQ(Character()->name(), "Role_" + std::to_string(rosa.id));
  EXPECT_TRUE(Character()->activeInHierarchy());
}

// A fast double tap: on a card it opens the confirmation and the second tap lands on its shade;
// on the buy button it buys once and the second tap lands on the page below.
TEST_F(WardrobeTest, ADoubleTapBuysOnce) {
  OpenWardrobe(400);
  const ClothesItem moss = Item(ClothesKind::Role, 2);
  Taps(Card(1, 3), 2);
  EXPECT_TRUE(Active(kConfirm)) << "still asking";
  EXPECT_EQ(UserManager::Instance().GoldNum(), 400);
  Taps(std::string(kConfirm) + "/Box/BuyBtn", 3);
  EXPECT_FALSE(Active(kConfirm));
  EXPECT_EQ(UserManager::Instance().GoldNum(), 400 - moss.price);
  EXPECT_EQ(Clothes().Data().owned, std::vector<int>{moss.id});
  EXPECT_TRUE(Active("Canvas/ClothesPanel")) << "the later taps did nothing";
}

TEST_F(WardrobeTest, TooLittleGoldSaysHowMuchMoreAndLeadsToTheShop) {
  OpenWardrobe(100);
  const ClothesItem moss = Item(ClothesKind::Role, 2);
  ASSERT_EQ(Click(Card(1, 3)), "");
  EXPECT_EQ(Plain(std::string(kConfirm) + "/Box/Text"), moss.name + "\ncosts " + std::to_string(moss.price) +
                                                            " gold:\nyou need " + std::to_string(moss.price - 100) +
                                                            " more.");
  EXPECT_FALSE(Active(std::string(kConfirm) + "/Box/BuyBtn"));
  ASSERT_EQ(Click(std::string(kConfirm) + "/Box/GoldBtn"), "");
  EXPECT_TRUE(Active("Canvas/ShopPanel"));
  EXPECT_FALSE(Active("Canvas/ClothesPanel")) << "covered by the shop";
  ASSERT_EQ(Click("Canvas/ShopPanel/CloseBtn"), "");
  Run(0.7);
  EXPECT_TRUE(Active("Canvas/ClothesPanel")) << "back after the shop";
  EXPECT_FALSE(Active(kConfirm));
  EXPECT_EQ(UserManager::Instance().GoldNum(), 100);
  EXPECT_TRUE(Clothes().Data().owned.empty());
}

TEST_F(WardrobeTest, TheBackKeyClosesTheConfirmationThenTheWardrobe) {
  OpenWardrobe(500);
  auto back = [&] {
    world.input().PressKey(engine::Key::Escape);
    world.Frame(kFrame);
  };
  ASSERT_EQ(Click(Card(1, 2)), "");
  back();
  EXPECT_FALSE(Active(kConfirm));
  EXPECT_TRUE(Active("Canvas/ClothesPanel"));
  EXPECT_EQ(UserManager::Instance().GoldNum(), 500) << "cancelled";
  back();
  EXPECT_FALSE(Active("Canvas/ClothesPanel"));
  back();
  EXPECT_TRUE(Active("Canvas/QuitPanel")) << "back on the idle main screen, where the key asks about quitting";
}

TEST_F(WardrobeTest, WhatIsOwnedIsPutOnWithATapAndHatsAreWornOnTheCharacter) {
  OpenWardrobe(1000);
  const ClothesItem crown = Item(ClothesKind::Hat, 4);
  const ClothesItem sunny = Item(ClothesKind::Role, 0);
  const std::size_t bare = Character()->GetComponent<engine::MeshRenderer>()->parts.size();
  ASSERT_EQ(Click("Canvas/ClothesPanel/InfoPanel/ToggleGroup/Tg_2"), "");
  ASSERT_EQ(Click(Card(2, 5)), "");
  ASSERT_EQ(Click(std::string(kConfirm) + "/Box/BuyBtn"), "");
  EXPECT_EQ(Clothes().Worn(ClothesKind::Hat), crown.id);
  EXPECT_GT(Character()->GetComponent<engine::MeshRenderer>()->parts.size(), bare) << "the crown on its head";

  // A character bought: the hats' cards show it.
  ASSERT_EQ(Click("Canvas/ClothesPanel/InfoPanel/ToggleGroup/Tg_1"), "");
  ASSERT_EQ(Click(Card(1, 2)), "");
  ASSERT_EQ(Click(std::string(kConfirm) + "/Box/BuyBtn"), "");
  world.Frame(kFrame);
  EXPECT_EQ(Character()->name(), "Role_" + std::to_string(Item(ClothesKind::Role, 1).id));
  EXPECT_GT(Character()->GetComponent<engine::MeshRenderer>()->parts.size(), bare) << "still crowned";

  // Owned ones go on with one tap, no question, no gold.
  const int gold = UserManager::Instance().GoldNum();
  ASSERT_EQ(Click(Card(1, 1)), "");
  EXPECT_FALSE(Active(kConfirm));
  EXPECT_EQ(UserManager::Instance().RoleID(), sunny.id);
  ASSERT_EQ(Click("Canvas/ClothesPanel/InfoPanel/ToggleGroup/Tg_2"), "");
  ASSERT_EQ(Click(Card(2, 1)), "");
  EXPECT_EQ(Clothes().Worn(ClothesKind::Hat), 0);
  world.Frame(kFrame);
  EXPECT_EQ(Character()->GetComponent<engine::MeshRenderer>()->parts.size(), bare);
  EXPECT_EQ(UserManager::Instance().GoldNum(), gold);
}

TEST_F(WardrobeTest, TheBossBoughtIsTheOneTheNextRunMeets) {
  OpenWardrobe(1000);
  const ClothesItem ember = Item(ClothesKind::Boss, 1);
  ASSERT_EQ(Click("Canvas/ClothesPanel/InfoPanel/ToggleGroup/Tg_3"), "");
  ASSERT_EQ(Click(Card(3, 2)), "");
  ASSERT_EQ(Click(std::string(kConfirm) + "/Box/BuyBtn"), "");
  EXPECT_EQ(UserManager::Instance().BossID(), ember.id);
  world.Frame(kFrame);
  engine::SceneObject* bosses = world.Find("LayerList")->Find("BossLayer");
  ASSERT_EQ(bosses->childCount(), 1u);
  EXPECT_EQ(bosses->child(0)->name(), "Boss_" + std::to_string(ember.id));
  EXPECT_FALSE(bosses->child(0)->activeSelf()) << "hidden until it is shown";
}

// The wardrobe's button is a between-runs button like the level and gold buttons: hidden and
// touchless during a run, and doing nothing while a run's result panel is still to come.
TEST_F(WardrobeTest, TheWardrobeOpensOnlyBetweenRuns) {
  UserManager::Instance().SetUnlockLevelIndex(2);  // no guide
  Open();
  MainPanel& main = *ui().GetPanelByName<MainPanel>("MainPanel");
  ASSERT_EQ(Click("Canvas/MainPanel/StartBtn"), "");
  EXPECT_NE(Click("Canvas/MainPanel/ButtonList/ClothesBtn"), "") << "hidden during a run";
  // Caught by the attack outside the shelter: the revive panel is three seconds away.
  const double end = world.time().time + 12;
  while (!GameManager::ResultPending() && world.time().time < end) world.Frame(kFrame);
  ASSERT_TRUE(GameManager::ResultPending());
  main.ClothesBtn()->onClick.Invoke();  // the button list is hidden then: the guard itself
  world.Frame(kFrame);
  EXPECT_FALSE(ui().IsPanelShow("ClothesPanel")) << "a result panel is to come";
  ASSERT_TRUE(RunUntilActive("Canvas/RevivePanel", 4));
  EXPECT_FALSE(ui().IsPanelShow("ClothesPanel"));
}

// A seeded impatient player taps at random what in the wardrobe a tap reaches (cards, tabs,
// the question's buttons, the gold box, the close button) and presses the back key, reopening
// the wardrobe and leaving the shop when they close. After every frame: the gold is never below
// zero, it falls only when one more item is owned and by exactly that item's price, nothing
// owned is ever lost, and both files on disk say what the game has in memory.
TEST_F(WardrobeTest, RandomTapsNeverSpendGoldTwiceNorLoseWhatWasBought) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    struct Player : WardrobeTest {
      void TestBody() override {}
    } t;
    t.OpenWardrobe(1500);
    std::mt19937 dice(seed);
    ClothesManager& clothes = t.Clothes();
    int gold = UserManager::Instance().GoldNum();
    std::vector<int> owned = clothes.Data().owned;
    int purchases = 0;
    auto priceOf = [&](int id) {
      for (ClothesKind kind : kClothesKinds)
        if (const ClothesItem* item = clothes.Find(kind, id)) return item->price;
      return -1;
    };
    for (int frame = 0; frame < 1800; ++frame) {
      const int roll = static_cast<int>(dice() % 100);
      if (roll < 2) {
        t.world.input().PressKey(engine::Key::Escape);
      } else if (roll < 40) {
        // Shown buttons and tabs; the first of a few picked at random that a tap reaches is tapped.
        std::vector<engine::SceneObject*> shown;
        const std::function<void(engine::SceneObject&)> collect = [&](engine::SceneObject& o) {
          if (!o.activeInHierarchy()) return;
          if (o.GetComponent<engine::ui::Button>() || o.GetComponent<engine::ui::Toggle>()) shown.push_back(&o);
          for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i));
        };
        if (t.Active("Canvas/ShopPanel"))
          shown = {t.At("Canvas/ShopPanel/CloseBtn")};
        else if (engine::SceneObject* wardrobe = t.At("Canvas/ClothesPanel"); wardrobe && wardrobe->activeInHierarchy())
          collect(*wardrobe);
        else if (t.Active("Canvas/MainPanel/ButtonList/ClothesBtn"))
          shown = {t.At("Canvas/MainPanel/ButtonList/ClothesBtn")};
        for (int tries = 0; tries < 4 && !shown.empty(); ++tries)
          if (engine::ui::QueueClick(t.world, *shown[dice() % shown.size()], 1).ok) break;
      }
      t.world.Frame(kFrame);

      const int nowGold = UserManager::Instance().GoldNum();
      const std::vector<int>& nowOwned = clothes.Data().owned;
      ASSERT_GE(nowGold, 0) << "frame " << frame;
      ASSERT_GE(nowOwned.size(), owned.size()) << "frame " << frame << ": something owned was lost";
      ASSERT_TRUE(std::equal(owned.begin(), owned.end(), nowOwned.begin())) << "frame " << frame;
      if (nowOwned.size() != owned.size()) {
        ASSERT_EQ(nowOwned.size(), owned.size() + 1) << "frame " << frame << ": one purchase a tap";
        ASSERT_EQ(gold - nowGold, priceOf(nowOwned.back())) << "frame " << frame << ": paid once, its price";
        ++purchases;
      } else {
        ASSERT_EQ(nowGold, gold) << "frame " << frame << ": gold gone without a purchase";
      }
      if (nowGold != gold || nowOwned.size() != owned.size()) {
        ASSERT_EQ(Util::ReadData<UserInfoData>("UserInfo")->goldNum, nowGold) << "frame " << frame;
        std::string error;
        std::optional<ClothesInfoData> disk;
        Util::ReadRecord(
            "ClothesInfo",
            [&](const SavedRecord& r, std::string& why) {
              return (disk = ClothesInfoData::FromRecord(r, why)).has_value();
            },
            error);
        ASSERT_TRUE(disk) << error;
        ASSERT_EQ(*disk, clothes.Data()) << "frame " << frame;
      }
      gold = nowGold;
      owned = nowOwned;
    }
    EXPECT_GE(purchases, 3) << "the taps reached the buy button";
  }
}

// On a tall phone and a tablet alike every button of the wardrobe, the confirmation's too, lies
// on the screen.
TEST(WardrobeShapes, EveryButtonLiesOnTheScreen) {
  for (const engine::ScreenSize shape : {engine::ScreenSize{1080, 1920}, engine::ScreenSize{1080, 2340},
                                         engine::ScreenSize{1536, 2048}, engine::ScreenSize{720, 1280}}) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    struct Shaped : WardrobeTest {
      void TestBody() override {}
    } t;
    t.world.platform().screen = shape;
    t.OpenWardrobe(10);
    ASSERT_EQ(t.Click(WardrobeTest::Card(1, 6)), "");
    t.At("Canvas/ClothesPanel/Confirm/Box/BuyBtn")->SetActive(true);  // both, though one shows at a time
    const int buttons = t.ButtonsOnTheScreen(*t.At("Canvas/ClothesPanel"));
    EXPECT_EQ(buttons, 1 + 1 + 6 + 3) << "gold, close, the page's six cards, the confirmation's three";
  }
}

}  // namespace
}  // namespace Orvane::ScreensTest
