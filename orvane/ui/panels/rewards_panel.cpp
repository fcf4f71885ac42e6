#include "orvane/ui/panels/rewards_panel.h"

#include "engine/ui/button.h"

namespace Orvane {
namespace {

// The advertisement button's one listener, shared by every rewards panel: no reward is offered
// through it yet.
void NoReward() {}

}  // namespace

engine::ui::Button* RewardsPanel::AdsBtn() {
  return _AdsBtn.Get([this] { return GetChildComponent<engine::ui::Button>("AdsBtn"); });
}

void RewardsPanel::OnStart() {
  if (engine::ui::Button* ads = AdsBtn()) ads->onClick.AddListener(NoReward);
  CloseBtnInit(kCloseDelay, true);
}

}  // namespace Orvane
