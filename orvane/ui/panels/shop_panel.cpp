/*
 * Links a free-gold button to a rewarded advertisement and a close button to the shared closing
 * routine. The advertisement's outcome goes to a free function that works on the profile alone, so
 * the panel keeps no state about a pending request.
 */
#include "orvane/ui/panels/shop_panel.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"
#include "orvane/data/user_manager.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/panels/panel_calls.h"

namespace Orvane {
namespace {

// The one outcome handler of every shop: the profile, not the panel, is what it pays into.
void PayFreeGold(bool isOK) {
  // Each successful outcome pays on its own: two completed advertisements add 200.
  if (isOK) UserManager::Instance().AddGold(ShopPanel::kFreeGold);
}

}  // namespace

engine::ui::Button* ShopPanel::FreeBtn() { return Child(_FreeBtn, "FreeBg/FreeBtn"); }

engine::ui::Button* ShopPanel::CloseBtn() { return Child(_CloseBtn, "CloseBtn"); }

void ShopPanel::OnStart() {
  OnClick(FreeBtn(), *this, &ShopPanel::GetFreeGoldAbs);
  OnClick(CloseBtn(), *this, &ShopPanel::CloseBtnClick);
}

void ShopPanel::GetFreeGoldAbs() { SDKManager::Instance().ShowRewardedAd(PayFreeGold); }

void ShopPanel::CloseBtnClick() { CloseAndLowerField(*this); }

void ShopPanel::OnBackKey() {
  // When the button does not pass Pressable(), the key press has no effect and the shop stays
  // open.
  if (Pressable(CloseBtn())) CloseBtnClick();
}

void ShopPanel::Register(engine::ComponentTypes& types) {
  types.Register<ShopPanel>("ShopPanel")
      .Inherits<BaseByGold>(types)
      .Method("GetFreeGoldAbs", &ShopPanel::GetFreeGoldAbs)
      .Method("CloseBtnClick", &ShopPanel::CloseBtnClick);
}

}  // namespace Orvane
