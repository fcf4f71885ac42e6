#pragma once
// HostSetup: how one World reaches its platform services; set before the scene loads.
//
//   world.System<HostSetup>().adOutcome = AdOutcome::Failure;   // the simulated host says no
//   world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(vm);  // run inside a Java host
//
// With `javaBridge` set the game runs inside a Java host (Android, or an embedded VM on a
// desktop): SDKManager uses an AndroidSDK over it, even where the scene authors the desktop's
// simulated host. Without it, the BaseSDK authored on "SDKManager" answers.
#include <optional>
#include <string_view>

#include "engine/scene/world.h"
#include "orvane/sdk/host_bridge.h"

namespace Orvane {

/// What the simulated host answers when a rewarded advertisement ends.
enum class AdOutcome {
  Success,  // "ShowRewardedAd_1" when watched to the end, "ShowRewardedAd_0" when skipped
  Failure,  // "ShowRewardedAd_0"
  Never,    // no reply at all (a host that lost the request)
};

/// The outcome of a command line's word: "success", "failure" or "never"; nothing for any other.
inline std::optional<AdOutcome> AdOutcomeFromName(std::string_view name) {
  if (name == "success") return AdOutcome::Success;
  if (name == "failure") return AdOutcome::Failure;
  if (name == "never") return AdOutcome::Never;
  return std::nullopt;
}

class HostSetup : public engine::WorldSystem {
 public:
  explicit HostSetup(engine::World&) {}

  HostBridgeFactory javaBridge;  // empty: no Java host
  AdOutcome adOutcome = AdOutcome::Success;
  /// A replay of a recorded session: the host's replies come from the recording, so the
  /// simulated host sends none of its own (it still notes what it does).
  bool repliesRecorded = false;
};

}  // namespace Orvane
