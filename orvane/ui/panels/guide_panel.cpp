/*
 * Ends the hint when the pause event arrives. The panel listens on the bus only while enabled, and
 * one delivery hides the tile, runs the callback, sets the speed to 1 and hides the panel.
 */
#include "orvane/ui/panels/guide_panel.h"

#include "engine/scene/types.h"
#include "orvane/game/game_manager.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

engine::SceneObject* GuidePanel::TileObj() {
  return tileObj.Get([&] { return object().Find("Tile"); });
}

void GuidePanel::CloseBtnClick(RoleState) {
  if (engine::SceneObject* tile = TileObj(); tile && tile->activeSelf()) tile->SetActive(false);
  if (callback) {
    // Moved out and cleared before the call, so it runs once and a callback set from inside it is
    // kept.
    auto run = std::move(callback);
    callback = nullptr;
    run();
  }
  GameManager::Instance().SetMoveSpeed(1);
  // Hiding unregisters this panel from the bus in the middle of the delivery; the bus allows it.
  UIManager::Instance().HidePanel(object().name(), false, 0);
}

void GuidePanel::DeclareHandlers(HandlerTable& table) const {
  table.On<&GuidePanel::CloseBtnClick>(EventCMD::IS_GAME_PAUSH);
}

void GuidePanel::OnEnable() { EventBus::Instance().Register(*this); }
void GuidePanel::OnDisable() { EventBus::Instance().UnRegister(*this); }

void GuidePanel::Register(engine::ComponentTypes& types) { types.Register<GuidePanel>("GuidePanel"); }

}  // namespace Orvane
