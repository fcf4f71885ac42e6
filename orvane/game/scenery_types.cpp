#include "engine/types.h"
#include "orvane/game/game_types.h"

namespace Orvane {

void RegisterSceneryTypes(engine::ComponentTypes& types) { (void)types; }

}  // namespace Orvane
