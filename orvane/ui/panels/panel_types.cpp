#include "orvane/ui/panels/panel_types.h"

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
  BaseByClose::Register(types);
  BaseByGold::Register(types);
  GuidePanel::Register(types);

  // The entry, the loading and main screens, the result screens, the level select, the pause
  // and the quit question.
  Main::Register(types);
  LoadingPanel::Register(types);
  MainPanel::Register(types);
  RunGold::Register(types);
  RevivePanel::Register(types);
  GameFailedPanel::Register(types);
  WinPanel::Register(types);
  LevelPanel::Register(types);
  LevelListItem::Register(types);
  PausePanel::Register(types);
  QuitPanel::Register(types);

  // Settings, shop, rewards, clothes and capsule.
  SettingPanel::Register(types);
  ShopPanel::Register(types);
  RewardsPanel::Register(types);
  ClothesPanel::Register(types);
  CapsulePanel::Register(types);
}

}  // namespace Orvane
