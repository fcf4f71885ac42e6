#include "orvane/ui/panels/rewards_panel.h"

#include "engine/scene/types.h"
#include "engine/ui/button.h"

namespace Orvane {
namespace {

// The advertisement button's one listener, shared by every rewards panel: no reward is offered
// through it yet.
void NoReward() {}

}  // namespace

engine::ui::Button* RewardsPanel::AdsBtn() { return Child(_AdsBtn, "AdsBtn"); }

void RewardsPanel::OnStart() {
  if (engine::ui::Button* ads = AdsBtn()) ads->onClick.AddListener(NoReward);
  CloseBtnInit(kCloseDelay, true);
}

void RewardsPanel::Register(engine::ComponentTypes& types) {
  types.Register<RewardsPanel>("RewardsPanel").Inherits<BaseByClose>(types);
}

}  // namespace Orvane
