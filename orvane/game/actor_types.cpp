/*
 * Binds the play field's component classes to the string names they are registered under, and
 * Player's HideEffect to a method name as well.
 */
#include "engine/scene/types.h"
#include "orvane/game/boss_layer.h"
#include "orvane/game/game_layer.h"
#include "orvane/game/game_types.h"
#include "orvane/game/player.h"

namespace Orvane {

void RegisterActorTypes(engine::ComponentTypes& types) {
  types.Register<Player>("Player").Method("HideEffect", &Player::HideEffect);
  types.Register<RoleLayer>("RoleLayer");
  types.Register<BossLayer>("BossLayer");
  types.Register<GameLayer>("GameLayer");
}

}  // namespace Orvane
