#pragma once
// ClothesPanel: the wardrobe. The gold counter (BaseByGold), three tabs
// ("InfoPanel/ToggleGroup/Tg_1" to "Tg_3") with their pages ("InfoPanel/ToPanel_1" to
// "ToPanel_3": characters, hats, the boss), a close button ("InfoPanel/CloseBtn") and the
// purchase's confirmation ("Confirm"). The main screen's "ClothesBtn" opens it between runs.
//
// Each page's cards "Item_1", "Item_2", ... show its catalogue (ClothesManager) in order: the
// look ("Figure", drawn from the item's template: a hat on the character worn), "Name", and
// "Price" (with "Coin") for an item on sale or "State" for one owned ("Owned", "In use"); the
// card's own image frames the one in use. A card without an item is hidden; items beyond the
// cards are not shown (one error line). Tapping a card puts on what is owned, and for an item
// on sale opens the confirmation: "Box/Text" asks, "Box/Figure" shows the look, "Box/BuyBtn"
// buys (gold taken once, owned and put on), "Box/GoldBtn" takes the place of the buy button
// when the gold is short (it opens the shop), "Box/CancelBtn" and the back key close it. The
// confirmation sits below the cards' buttons, so a double tap on a card does not buy.
//
// The tabs show their pages through their authored calls; the panel's own tab handler does
// nothing. Closing destroys the panel (what it uncovers on its stack comes back 0.6 s later)
// and slides the play field back to its resting height.
#include <array>
#include <vector>

#include "engine/scene/cached.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/ui/panels/base_by_gold.h"

namespace engine::ui {
class Button;
class Text;
class Toggle;
}  // namespace engine::ui

namespace engine {
class ComponentTypes;
}

namespace Orvane {

class ClothesPanel : public BaseByGold {
 public:
  /// Registers the type by its name, with what templates and calls by name reach of it.
  static void Register(engine::ComponentTypes& types);
  static constexpr int kTabs = 3;

  engine::ui::Button* CloseBtn();  // "InfoPanel/CloseBtn"
  /// The tab and page of place `i` (0 to 2), as collected at creation; null when missing.
  engine::ui::Toggle* Toggle(int i) const { return toggles.at(static_cast<std::size_t>(i)).get(); }
  engine::SceneObject* TogglePanel(int i) const { return togglePanels.at(static_cast<std::size_t>(i)).get(); }

  int CurToggleIndex() const { return _curToggleIndex; }
  void SetCurToggleIndex(int index) { _curToggleIndex = index; }

  /// A tab changed (`index` 1 to 3); the pages follow the template, so nothing happens here.
  void ToggleOnClick(bool isOn, int index);
  void CloseBtnClick();

  /// A card of page `page` (0 to 2) tapped: `card` 0 for "Item_1".
  void CardClick(int page, int card);
  /// Whether the purchase's confirmation is up.
  bool Confirming() const;
  void BuyBtnClick();
  void CancelBtnClick();
  void GoldBtnClick();

  /// The back key: closes the confirmation when it is up, else presses the close button.
  void OnBackKey() override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Card {
    engine::Ref<engine::SceneObject> root;
    const ClothesItem* item = nullptr;  // the catalogue's, which lives as long as the World
  };
  /// Every card's name, price and state, and the frame of the one in use.
  void Refresh();
  /// The looks of every card: each item's template, the hats on the character worn.
  void DrawLooks();
  std::vector<std::string> LookOf(const ClothesItem& item);
  /// Shows the confirmation for `item`: what it costs, or why it cannot be bought now.
  void Offer(const ClothesItem& item, bool afterFailedSave = false);
  void CloseConfirm();
  /// The play field's character and boss as the profile and the wardrobe now say.
  static void DressThePlayField();

  engine::Cached<engine::ui::Button> closeBtn;
  std::array<engine::Ref<engine::ui::Toggle>, kTabs> toggles;
  std::array<engine::Ref<engine::SceneObject>, kTabs> togglePanels;
  std::array<std::vector<Card>, kTabs> cards;
  const ClothesItem* offered = nullptr;  // the item the confirmation asks about
  int lookedRole = 0;                    // the character the hats' cards wear
  int _curToggleIndex = 0;
};

}  // namespace Orvane
