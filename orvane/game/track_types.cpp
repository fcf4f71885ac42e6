#include "engine/types.h"
#include "orvane/game/game_types.h"

namespace Orvane {

void RegisterTrackTypes(engine::ComponentTypes& types) { (void)types; }

}  // namespace Orvane
