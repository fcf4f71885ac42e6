#include "orvane/ui/panels/panel_types.h"

#include "engine/types.h"
#include "orvane/ui/panels/base_by_close.h"
#include "orvane/ui/panels/base_by_gold.h"
#include "orvane/ui/panels/guide_panel.h"
// Settings, shop, rewards, clothes and capsule.
#include "orvane/ui/panels/capsule_panel.h"
#include "orvane/ui/panels/clothes_panel.h"
#include "orvane/ui/panels/rewards_panel.h"
#include "orvane/ui/panels/setting_panel.h"
#include "orvane/ui/panels/shop_panel.h"

namespace Orvane {

void RegisterPanelTypes(engine::ComponentTypes& types) {
  // Bases first: a screen's registration may inherit their fields and methods.
  types.Register<BaseByClose>("BaseByClose").Method("CloseBtnClick", &BaseByClose::CloseBtnClick);
  types.Register<BaseByGold>("BaseByGold").Method("UpdateGoldTXT", &BaseByGold::UpdateGoldTXT);
  types.Register<GuidePanel>("GuidePanel");

  // Settings, shop, rewards, clothes and capsule.
  types.Register<SettingPanel>("SettingPanel").Inherits<BaseByClose>(types);
  types.Register<ShopPanel>("ShopPanel")
      .Inherits<BaseByGold>(types)
      .Method("GetFreeGoldAbs", &ShopPanel::GetFreeGoldAbs)
      .Method("CloseBtnClick", &ShopPanel::CloseBtnClick);
  types.Register<RewardsPanel>("RewardsPanel").Inherits<BaseByClose>(types);
  types.Register<ClothesPanel>("ClothesPanel")
      .Inherits<BaseByGold>(types)
      .Method("CloseBtnClick", &ClothesPanel::CloseBtnClick);
  types.Register<CapsulePanel>("CapsulePanel").Inherits<BaseByClose>(types);
}

}  // namespace Orvane
