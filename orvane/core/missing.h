#pragma once
// The one line for content a step needs and does not find (a child object, a component, an
// asset's part): "'<object>': no <what>". The step then does nothing, as the game's rule for
// missing content has it.
//
//   if (auto* end = zone.GetComponentInParent<BarrierByEnd>()) ... else Missing(zone, "BarrierByEnd on the zone or
//   above it");
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Orvane {

void Missing(const engine::SceneObject& where, std::string_view what);

}  // namespace Orvane
