#include "orvane/ui/panels/panel_types.h"

#include "engine/types.h"
#include "orvane/ui/panels/base_by_close.h"
#include "orvane/ui/panels/base_by_gold.h"
#include "orvane/ui/panels/guide_panel.h"

namespace Orvane {

void RegisterPanelTypes(engine::ComponentTypes& types) {
  // Bases first: a screen's registration may inherit their fields and methods.
  types.Register<BaseByClose>("BaseByClose").Method("CloseBtnClick", &BaseByClose::CloseBtnClick);
  types.Register<BaseByGold>("BaseByGold").Method("UpdateGoldTXT", &BaseByGold::UpdateGoldTXT);
  types.Register<GuidePanel>("GuidePanel");
}

}  // namespace Orvane
