/*
 * Follows slash paths one segment at a time, with Child looking up each name and parent() serving
 * "..". WalkScenePath reports how far it got, and FindScenePath accepts only a walk that reached
 * its end on an object.
 */
#include "engine/scene/scene_path.h"

#include "engine/scene/object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// The first child of `at` (of the scene: the first root) named `name` and not being destroyed.
SceneObject* Child(World& world, const SceneObject* at, std::string_view name) {
  const std::size_t n = at ? at->childCount() : world.rootCount();
  for (std::size_t i = 0; i < n; ++i) {
    SceneObject* o = at ? at->child(i) : world.root(i);
    if (!o->destroyPending() && o->name() == name) return o;
  }
  return nullptr;
}

}  // namespace

PathWalk WalkScenePath(World& world, SceneObject* from, std::string_view path) {
  if (from && from->destroyPending()) return {};
  PathWalk walk{from, false};
  bool atScene = !from;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    SceneObject* next = nullptr;
    if (part == "..") {
      if (atScene) return walk;  // above the scene there is nothing
      next = walk.object->parent();
      atScene = !next;
      walk.object = next;
      continue;
    }
    // Only the first match is followed, with no backtracking: if two children are called A and
    // only the second holds B, A/B stops at the first A.
    next = Child(world, atScene ? nullptr : walk.object, part);
    if (!next) return walk;
    walk.object = next;
    atScene = false;
  }
  // From a root, ".." ends at the scene, which has no object to return, so that walk is not whole.
  walk.whole = !atScene;
  return walk;
}

SceneObject* FindScenePath(World& world, SceneObject* from, std::string_view path) {
  const PathWalk walk = WalkScenePath(world, from, path);
  return walk.whole ? walk.object : nullptr;
}

}  // namespace engine
