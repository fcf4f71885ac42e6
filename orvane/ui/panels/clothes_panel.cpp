/*
 * Runs the wardrobe screen: tabbed pages of cards, where a click puts on an owned item or offers
 * another for gold in a confirmation box. OnCreate ties the cards to the catalogue, OnStart wires
 * the fixed buttons and draws the figures, and Refresh repaints frames, prices and states from
 * ClothesManager and UserManager. An offer lives in `offered` from Offer until CloseConfirm clears
 * it, and BuyBtnClick acts on it in between. DressThePlayField carries a change of clothes over to
 * the running field.
 */
#include "orvane/ui/panels/clothes_panel.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/look_preview.h"
#include "orvane/ui/panels/panel_calls.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

constexpr engine::Color kInUseFrame{1.0f, 0.643f, 0.278f, 1};  // #FFA447
constexpr engine::Color kNoFrame{0, 0, 0, 0};
constexpr engine::Color kAffordable{1.0f, 0.886f, 0.478f, 1};  // #FFE27A
constexpr engine::Color kTooDear{1.0f, 0.478f, 0.478f, 1};     // #FF7A7A
constexpr engine::Color kInUse{1.0f, 0.784f, 0.380f, 1};       // #FFC861
constexpr engine::Color kOwned{0.545f, 0.886f, 0.545f, 1};     // #8BE28B

// A null object or one without a Text is skipped, so a template may leave a label out; a null
// colour keeps the label's present one.
void SetText(engine::SceneObject* o, const std::string& text, const engine::Color* color = nullptr) {
  auto* label = o ? o->GetComponent<engine::ui::Text>() : nullptr;
  if (!label) return;
  label->SetText(text);
  if (color) label->SetColor(*color);
}

void SetActive(engine::SceneObject* o, bool active) {
  if (o) o->SetActive(active);
}

}  // namespace

engine::ui::Button* ClothesPanel::CloseBtn() { return Child(closeBtn, "InfoPanel/CloseBtn"); }

void ClothesPanel::OnCreate() {
  ClothesManager& clothes = ClothesManager::Instance();
  // Template names count from 1 and the arrays from 0: Tg_1 and ToPanel_1 both belong to place 0,
  // whose kind is kClothesKinds[0].
  for (int i = 1; i <= kTabs; ++i) {
    const std::string n = std::to_string(i);
    const auto place = static_cast<std::size_t>(i - 1);
    if (engine::ui::Toggle* tab = GetChildComponent<engine::ui::Toggle>("InfoPanel/ToggleGroup/Tg_" + n)) {
      toggles[place] = tab->refAs<engine::ui::Toggle>();
      tab->onValueChanged.AddListener([self = refAs<ClothesPanel>(), i](bool isOn) {
        if (ClothesPanel* p = self.live()) p->ToggleOnClick(isOn, i);
      });
    }
    engine::SceneObject* page = GetChildTransform("InfoPanel/ToPanel_" + n);
    if (!page) continue;
    togglePanels[place] = page->ref();
    // The page's cards, each showing the catalogue's item of its place.
    const std::vector<ClothesItem>& items = clothes.Catalogue(kClothesKinds[place]);
    // Stops at the first missing number: a page with Item_1, Item_2 and Item_4 yields two cards.
    for (int k = 1;; ++k) {
      engine::SceneObject* root = page->Find("Item_" + std::to_string(k));
      if (!root) break;
      const auto index = static_cast<std::size_t>(k - 1);
      // A card past the catalogue's end gets a null item: with 5 cards and 3 items, the last two
      // are hidden by Refresh and ignored by CardClick. The others point into the catalogue's
      // vector, which must therefore stay in place while the panel lives.
      cards[place].push_back({root->ref(), index < items.size() ? &items[index] : nullptr});
      // The listener captures positions rather than the card's address, because the vector may
      // still reallocate as more cards are added.
      if (auto* button = root->GetComponent<engine::ui::Button>())
        button->onClick.AddListener([self = refAs<ClothesPanel>(), place, index] {
          if (ClothesPanel* p = self.live()) p->CardClick(static_cast<int>(place), static_cast<int>(index));
        });
    }
    if (items.size() > cards[place].size())
      engine::LogError("ClothesPanel: page " + n + " has " + std::to_string(cards[place].size()) + " cards for " +
                       std::to_string(items.size()) + " items; the rest are not shown");
  }
}

void ClothesPanel::ToggleOnClick(bool, int) {}

void ClothesPanel::OnStart() {
  OnClick(CloseBtn(), *this, &ClothesPanel::CloseBtnClick);
  OnClick(GetChildComponent<engine::ui::Button>("Confirm/Box/BuyBtn"), *this, &ClothesPanel::BuyBtnClick);
  OnClick(GetChildComponent<engine::ui::Button>("Confirm/Box/CancelBtn"), *this, &ClothesPanel::CancelBtnClick);
  OnClick(GetChildComponent<engine::ui::Button>("Confirm/Box/GoldBtn"), *this, &ClothesPanel::GoldBtnClick);
  DrawLooks();
  Refresh();
}

void ClothesPanel::OnEnable() {
  BaseByGold::OnEnable();
  Refresh();  // the gold may have changed while it was hidden (the shop over it)
}

void ClothesPanel::OnDisable() {
  BaseByGold::OnDisable();
  // An open offer does not outlast hiding: the panel comes back with the box shut and `offered`
  // null.
  CloseConfirm();
}

void ClothesPanel::CloseBtnClick() { CloseAndLowerField(*this); }

// Goes back one layer at a time: an open confirmation box is cancelled first, and the next press
// closes the panel.
void ClothesPanel::OnBackKey() {
  if (Confirming())
    CancelBtnClick();
  else if (Pressable(CloseBtn()))
    CloseBtnClick();
}

std::vector<std::string> ClothesPanel::LookOf(const ClothesItem& item) {
  if (item.kind != ClothesKind::Hat) return {ClothesManager::TemplatePath(item.kind, item.id)};
  // A hat is shown on the character worn.
  std::vector<std::string> look{ClothesManager::TemplatePath(ClothesKind::Role, UserManager::Instance().RoleID())};
  // An empty hat path adds no second template, so the preview shows the character alone.
  if (std::string hat = ClothesManager::TemplatePath(ClothesKind::Hat, item.id); !hat.empty())
    look.push_back(std::move(hat));
  return look;
}

// Kept apart from Refresh, which runs after every purchase or change, because the figures depend
// on the catalogue and, for hats, on the character worn. lookedRole remembers that character for
// Refresh to compare.
void ClothesPanel::DrawLooks() {
  ClothesManager& clothes = ClothesManager::Instance();
  lookedRole = UserManager::Instance().RoleID();
  for (const std::vector<Card>& page : cards)
    for (const Card& card : page) {
      engine::SceneObject* root = card.root.get();
      engine::SceneObject* figure = root ? root->Find("Figure") : nullptr;
      if (figure && card.item)
        FillLookPreview(*figure, LookShapes(world(), LookOf(*card.item), clothes.PreviewPose(card.item->kind)));
    }
}

void ClothesPanel::Refresh() {
  ClothesManager& clothes = ClothesManager::Instance();
  // While lookedRole tests false no figures are redrawn here, which leaves the first drawing to
  // OnStart.
  if (lookedRole && lookedRole != UserManager::Instance().RoleID()) DrawLooks();  // the hats' wearer changed
  const int gold = UserManager::Instance().GoldNum();
  for (const std::vector<Card>& page : cards)
    for (const Card& card : page) {
      engine::SceneObject* root = card.root.get();
      if (!root) continue;
      root->SetActive(card.item != nullptr);
      if (!card.item) continue;
      const ClothesItem& item = *card.item;
      const bool owned = clothes.Owns(item);
      // Compared within the item's own kind, so a hat and a character can be in use at the same
      // time.
      const bool worn = clothes.Worn(item.kind) == item.id;
      if (auto* frame = root->GetComponent<engine::ui::Image>()) frame->SetColor(worn ? kInUseFrame : kNoFrame);
      SetText(root->Find("Name"), item.name);
      engine::SceneObject* price = root->Find("Price");
      // Price and State take turns by ownership. An item of 500 gold not yet owned shows "500" in
      // kTooDear with 300 gold in hand, and in kAffordable from exactly 500 on.
      SetActive(price, !owned);
      SetText(price, std::to_string(item.price), gold >= item.price ? &kAffordable : &kTooDear);
      engine::SceneObject* state = root->Find("State");
      SetActive(state, owned);
      SetText(state, worn ? "In use" : "Owned", worn ? &kInUse : &kOwned);
    }
}

void ClothesPanel::CardClick(int page, int card) {
  const std::vector<Card>& list = cards.at(static_cast<std::size_t>(page));
  const ClothesItem* item = list.at(static_cast<std::size_t>(card)).item;
  // Cards are dead while the box is open, so the item on offer cannot change between reading the
  // question and pressing the buy button.
  if (!item || Confirming()) return;
  ClothesManager& clothes = ClothesManager::Instance();
  if (!clothes.Owns(*item)) return Offer(*item);
  if (clothes.Worn(item->kind) == item->id) return;
  clothes.PutOn(*item);
  DressThePlayField();
  Refresh();
}

bool ClothesPanel::Confirming() const {
  const engine::SceneObject* confirm = GetChildTransform("Confirm");
  return confirm && confirm->activeSelf();
}

void ClothesPanel::Offer(const ClothesItem& item, bool afterFailedSave) {
  engine::SceneObject* confirm = GetChildTransform("Confirm");
  if (!confirm) return;
  ClothesManager& clothes = ClothesManager::Instance();
  // Keeps a pointer, not a copy, so the item must stay alive for as long as the box is open; the
  // callers pass catalogue items.
  offered = &item;
  const int gold = UserManager::Instance().GoldNum();
  // Being unable to sell outranks the price: the buy button then shows but cannot be pressed,
  // whatever the gold. Otherwise the gold decides: at a price of 500, a player with 300 reads that
  // 200 more are needed and gets GoldBtn in place of BuyBtn.
  const bool sells = clothes.CanSell();
  const bool affordable = gold >= item.price;
  std::string ask;
  if (!sells)
    ask = item.name + " cannot be bought now: the wardrobe cannot be saved.";
  else if (affordable)
    ask = std::string(afterFailedSave ? "The wardrobe could not be saved: nothing was paid.\n" : "") +
          "Buy <color=#FFC861>" + item.name + "</color>\nfor " + std::to_string(item.price) + " gold?";
  else
    ask = "<color=#FFC861>" + item.name + "</color>\ncosts " + std::to_string(item.price) + " gold:\nyou need " +
          std::to_string(item.price - gold) + " more.";
  SetText(confirm->Find("Box/Text"), ask);
  engine::SceneObject* buy = confirm->Find("Box/BuyBtn");
  SetActive(buy, !sells || affordable);
  if (auto* button = buy ? buy->GetComponent<engine::ui::Button>() : nullptr) button->SetInteractable(sells);
  SetActive(confirm->Find("Box/GoldBtn"), sells && !affordable);
  if (engine::SceneObject* figure = confirm->Find("Box/Figure"))
    FillLookPreview(*figure, LookShapes(world(), LookOf(item), clothes.PreviewPose(item.kind)));
  // Shown last, once the text, buttons and figure belong to the new item.
  confirm->SetActive(true);
}

void ClothesPanel::CloseConfirm() {
  offered = nullptr;
  SetActive(GetChildTransform("Confirm"), false);
}

void ClothesPanel::BuyBtnClick() {
  const ClothesItem* item = offered;
  if (!item) return;
  // Bought falls through to close the box after dressing the field; Owned closes it and leaves the
  // field alone. Both failures offer the same item again, with the question rebuilt from the
  // present gold and selling state.
  switch (ClothesManager::Instance().Buy(*item)) {
    case ClothesManager::BuyResult::Bought: DressThePlayField(); [[fallthrough]];
    case ClothesManager::BuyResult::Owned: CloseConfirm(); break;
    case ClothesManager::BuyResult::TooLittleGold: Offer(*item); break;  // says why
    case ClothesManager::BuyResult::CannotSave: Offer(*item, /*afterFailedSave=*/true); break;
  }
  // Runs for each result, since the gold or the ownership shown on the cards may no longer match.
  Refresh();
}

void ClothesPanel::CancelBtnClick() { CloseConfirm(); }

void ClothesPanel::GoldBtnClick() {
  // Dropped before the shop opens, so the player chooses the card again afterwards, against the
  // new gold total.
  CloseConfirm();
  UIManager::Instance().ShowPanel(PanelName::Shop, 0);
}

// Does nothing without a game layer. The two sub-layers are tested separately, so one that is
// missing does not keep the other from being dressed.
void ClothesPanel::DressThePlayField() {
  GameLayer* field = GameManager::Instance().GameLayer();
  if (!field) return;
  if (RoleLayer* roles = field->RoleLayer()) roles->InitRoleObject();
  if (BossLayer* bosses = field->BossLayer()) bosses->InitRoleObject();
}

void ClothesPanel::Register(engine::ComponentTypes& types) {
  types.Register<ClothesPanel>("ClothesPanel")
      .Inherits<BaseByGold>(types)
      .Method("CloseBtnClick", &ClothesPanel::CloseBtnClick);
}

}  // namespace Orvane
