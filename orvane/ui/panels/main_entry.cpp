/*
 * Startup step of the game: OnStart() sets the platform's stay-awake flag, then has the UI manager
 * show the loading panel.
 */
#include "orvane/ui/panels/main_entry.h"

#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "orvane/ui/panel_name.h"
#include "orvane/ui/ui_manager.h"

namespace Orvane {

void Main::OnStart() {
  world().platform().screenNeverSleeps = true;
  UIManager::Instance().ShowPanel(PanelName::Loading, 0);
}

void Main::Register(engine::ComponentTypes& types) { types.Register<Main>("Main"); }

}  // namespace Orvane
