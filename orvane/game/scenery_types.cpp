#include "engine/scene/types.h"
#include "orvane/game/game_types.h"
#include "orvane/game/movers.h"

namespace Orvane {

void RegisterSceneryTypes(engine::ComponentTypes& types) {
  // SceneBgLayer, the layer these movers sit under, is registered with the play field.
  types.Register<MoveByBarrier>("MoveByBarrier")
      .Field("moveSpeed", &MoveByBarrier::moveSpeed)
      .Method("SetEndPosX", &MoveByBarrier::SetEndPosX);
  types.Register<MoveByRandom>("MoveByRandom");
  types.Register<MoveByRepeat>("MoveByRepeat")
      .Field("speed", &MoveByRepeat::speed)
      .Field("isFollow", &MoveByRepeat::isFollow);
}

}  // namespace Orvane
