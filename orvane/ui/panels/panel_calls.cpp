/*
 * Closes a panel by its object's name, the key UIManager::Load gave it, then moves the play field.
 */
#include "orvane/ui/panels/panel_calls.h"

#include "orvane/game/game_manager.h"
#include "orvane/ui/base_panel.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void CloseAndLowerField(const BasePanel& panel) {
  UIManager::Instance().HidePanel(panel.object().name(), true, 0.6f);
  GameManager::Instance().MoveLayerList(false, {});
}

}  // namespace Orvane
