/*
 * Gives three component classes the names by which templates and inbox messages reach them, so a
 * renamed string must change there too.
 */
#include "orvane/sdk/sdk_types.h"

#include "engine/scene/types.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/sdk/simulated_host_sdk.h"

namespace Orvane {

void RegisterSdkTypes(engine::ComponentTypes& types) {
  types.Register<SDKManager>("SDKManager").Method("FormAndroid", &SDKManager::FormAndroid);
  types.Register<AndroidSDK>("AndroidSDK");
  types.Register<SimulatedHostSDK>("SimulatedHostSDK")
      .Field("adSeconds", &SimulatedHostSDK::SetAdSeconds, [](float s) -> std::optional<engine::FieldError> {
        // NaN fails this comparison too, so it is refused along with negative numbers.
        if (s >= 0) return std::nullopt;
        return engine::FieldError{"", "expected a number of seconds, at least 0"};
      });
}

}  // namespace Orvane
