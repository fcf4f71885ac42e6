/*
 * Names three component types in the engine's type table, then passes the same table on so the
 * track, actor and scenery parts add theirs.
 */
#include "orvane/game/game_types.h"

#include "engine/scene/types.h"
#include "orvane/game/game_input.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/scene_bg_layer.h"

namespace Orvane {

void RegisterGameTypes(engine::ComponentTypes& types) {
  types.Register<GameInput>("GameInput");
  types.Register<GameManager>("GameManager");
  types.Register<SceneBgLayer>("SceneBgLayer");
  RegisterTrackTypes(types);
  RegisterActorTypes(types);
  RegisterSceneryTypes(types);
}

}  // namespace Orvane
