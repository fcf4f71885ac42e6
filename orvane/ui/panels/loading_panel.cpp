/*
 * Asks for the main screen at its start and, 2 s later, asks UIManager to hide this panel through
 * the method name given in Register. Its own HidePanel destroys the object instead of switching it
 * off.
 */
#include "orvane/ui/panels/loading_panel.h"

#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void LoadingPanel::ShowMainPanel() { UIManager::Instance().HidePanel(PanelName::Loading, true, 0); }

void LoadingPanel::HidePanel() { world().Destroy(object()); }

void LoadingPanel::OnStart() {
  UIManager::Instance().ShowPanel(PanelName::Main, 0);
  Invoke("ShowMainPanel", 2);  // dropped if the panel is destroyed first
}

void LoadingPanel::Register(engine::ComponentTypes& types) {
  types.Register<LoadingPanel>("LoadingPanel").Method("ShowMainPanel", &LoadingPanel::ShowMainPanel);
}

}  // namespace Orvane
