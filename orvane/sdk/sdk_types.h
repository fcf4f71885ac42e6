#pragma once
// Registers the platform services' component types (SDKManager answers the host's messages
// through this; templates author SDKManager, AndroidSDK and SimulatedHostSDK by these names).
namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterSdkTypes(engine::ComponentTypes& types);

}  // namespace Orvane
