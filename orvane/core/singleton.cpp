/*
 * Finds or makes the scene object that hosts the component singletons, and throws when there is no
 * World.
 */
#include "orvane/core/singleton.h"

#include <stdexcept>

namespace Orvane {

engine::SceneObject& ManagerObject(engine::World& world) {
  if (engine::SceneObject* found =
          world.FindIf([](const engine::SceneObject& o) { return o.name() == "Manager" && !o.destroyPending(); }))
    return *found;
  engine::SceneObject& made = world.CreateObject("Manager");
  // Only a new object needs this; a found one was marked when made here.
  world.SurviveSceneLoad(made);
  return made;
}

void MissingWorld(const std::type_info& type) {
  throw std::logic_error(engine::DemangledName(type) + "::Instance() needs a World, and none is alive");
}

}  // namespace Orvane
