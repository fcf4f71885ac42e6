/*
 * Enters the barrier components and their layer in the type registry, each under a text name,
 * along with the fields and methods that are exposed by name.
 */
#include "engine/scene/types.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/barriers.h"
#include "orvane/game/game_types.h"

namespace Orvane {

void RegisterTrackTypes(engine::ComponentTypes& types) {
  types.Register<BarrierDefault>("BarrierDefault");
  types.Register<BarrierByGold>("BarrierByGold");
  types.Register<BarrierBySpeed>("BarrierBySpeed");
  types.Register<BarrierByEnd>("BarrierByEnd");
  // Has to stay ahead of BarrierByFly, whose Inherits<BarrierByMove> call refers to this type in
  // the same registry.
  types.Register<BarrierByMove>("BarrierByMove")
      .Field("moveSpeed", &BarrierByMove::moveSpeed)
      .Method("SetBarrierMove", &BarrierByMove::SetBarrierMove);
  // Reached by the delayed call Invoke("StartMove", 0.25f) once an attack begins.
  types.Register<BarrierByFly>("BarrierByFly")
      .Inherits<BarrierByMove>(types)
      .Method("StartMove", &BarrierByFly::StartMove);

  // The quoted names are separate from the C++ identifiers, so renaming a method leaves its lookup
  // name unchanged.
  types.Register<BarrierLayer>("BarrierLayer")
      .Field("moveSpeed", &BarrierLayer::moveSpeed)
      .Method("SetEndPosX", &BarrierLayer::SetEndPosX)
      .Method("UpdateLayer", &BarrierLayer::UpdateLayer)
      .Method("CreateLayer", &BarrierLayer::CreateLayer);
}

}  // namespace Orvane
