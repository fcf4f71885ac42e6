#include "orvane/ui/panels/panel_types.h"

#include "engine/scene/types.h"
#include "orvane/ui/panels/base_by_close.h"
#include "orvane/ui/panels/base_by_gold.h"
#include "orvane/ui/panels/guide_panel.h"
// The entry, the loading and main screens, the result screens, the level select, the pause
// and the quit question.
#include "orvane/ui/panels/game_failed_panel.h"
#include "orvane/ui/panels/level_panel.h"
#include "orvane/ui/panels/loading_panel.h"
#include "orvane/ui/panels/main_entry.h"
#include "orvane/ui/panels/main_panel.h"
#include "orvane/ui/panels/pause_panel.h"
#include "orvane/ui/panels/quit_panel.h"
#include "orvane/ui/panels/revive_panel.h"
#include "orvane/ui/panels/run_gold.h"
#include "orvane/ui/panels/win_panel.h"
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

  // The entry, the loading and main screens, the result screens, the level select, the pause
  // and the quit question.
  types.Register<Main>("Main");
  types.Register<LoadingPanel>("LoadingPanel").Method("ShowMainPanel", &LoadingPanel::ShowMainPanel);
  types.Register<MainPanel>("MainPanel").Inherits<BaseByGold>(types);
  types.Register<RunGold>("RunGold");
  types.Register<RevivePanel>("RevivePanel").Inherits<BaseByClose>(types).Method("HideSelf", &RevivePanel::HideSelf);
  types.Register<GameFailedPanel>("GameFailedPanel").Method("HideSelf", &GameFailedPanel::HideSelf);
  types.Register<WinPanel>("WinPanel");
  types.Register<LevelPanel>("LevelPanel").Inherits<BaseByClose>(types);
  types.Register<LevelListItem>("LevelListItem").Inherits<UIListViewItem>(types);
  types.Register<PausePanel>("PausePanel");
  types.Register<QuitPanel>("QuitPanel");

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
