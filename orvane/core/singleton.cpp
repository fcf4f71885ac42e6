/*
 * Gives component singletons one shared host object per world, found by name or else created and
 * kept across scene loads.
 */
#include "orvane/core/singleton.h"

namespace Orvane {

engine::SceneObject& ManagerObject(engine::World& world) {
  if (engine::SceneObject* found =
          world.FindIf([](const engine::SceneObject& o) { return o.name() == "Manager" && !o.destroyPending(); }))
    return *found;
  engine::SceneObject& made = world.CreateObject("Manager");
  world.SurviveSceneLoad(made);
  return made;
}

}  // namespace Orvane
