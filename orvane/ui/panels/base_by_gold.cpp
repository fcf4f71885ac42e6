#include "orvane/ui/panels/base_by_gold.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/panels/number_label.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {
namespace {

// The one listener of every gold button: the shop, between runs only (not while a run's
// result panel is still to come: it would come up over the shop, and the shop back over the run).
void OpenShop() {
  if (!GameManager::IsStart() && !GameManager::ResultPending()) UIManager::Instance().ShowPanel(PanelName::Shop, 0);
}

}  // namespace

engine::ui::Button* BaseByGold::AddGoldBtn() {
  return _AddGoldBtn.Get([this] {
    engine::ui::Button* button = GetChildComponent<engine::ui::Button>("Gold");
    if (button && button->interactable()) button->onClick.AddListener(OpenShop);
    return button;
  });
}

engine::ui::Text* BaseByGold::GoldNumTXT() {
  return goldNumTXT.Get([this]() -> engine::ui::Text* {
    engine::ui::Button* gold = AddGoldBtn();
    return gold ? GetChildComponent<engine::ui::Text>("GoldNumTXT", &gold->object()) : nullptr;
  });
}

void BaseByGold::GoldNumChnage(int num) { SetNumber(GoldNumTXT(), num); }

void BaseByGold::UpdateGoldTXT() { GoldNumChnage(UserManager::Instance().GoldNum()); }

void BaseByGold::DeclareHandlers(HandlerTable& table) const {
  table.On<&BaseByGold::GoldNumChnage>(EventCMD::GOLD_NUM_CHANGE);
}

void BaseByGold::OnEnable() {
  UpdateGoldTXT();
  EventBus::Instance().Register(*this);
}

void BaseByGold::OnDisable() { EventBus::Instance().UnRegister(*this); }

void BaseByGold::Register(engine::ComponentTypes& types) {
  types.Register<BaseByGold>("BaseByGold").Method("UpdateGoldTXT", &BaseByGold::UpdateGoldTXT);
}

}  // namespace Orvane
