#pragma once
// Slash paths through the scene tree, one rule wherever a path is followed (a component's
// children, a widget's authored calls, a scripted run):
//
//   engine::FindScenePath(world, nullptr, "Canvas/MainPanel/StartBtn");  // from the scene: a root first
//   engine::FindScenePath(world, &button, "../../Page_1");               // from an object
//
// A name steps down to the first child of that name; ".." steps up to the parent, and from a
// root up to the scene, whose children are the roots; "." and empty segments stay. An object
// marked for destruction is never found: it is gone from the moment it is destroyed, though it
// is freed at the end of the frame (a panel closed and opened again in one frame is the new
// one). Inactive objects are found.
#include <string_view>

namespace engine {

class SceneObject;
class World;

/// How far a path leads: the last object reached (nullptr: the scene, or nothing) and whether
/// that is the path's own end.
struct PathWalk {
  SceneObject* object = nullptr;
  bool whole = false;
};

/// Walks `path` from `from` (nullptr: the scene) as far as it leads.
PathWalk WalkScenePath(World& world, SceneObject* from, std::string_view path);
/// The object at the end of `path` from `from`; nullptr when a step finds nothing or the path
/// ends at the scene.
SceneObject* FindScenePath(World& world, SceneObject* from, std::string_view path);

}  // namespace engine
