#pragma once
// Registers the engine's own component types; every Content does this when it is made. The UI
// types register separately (engine/ui/ui_types.h).
//
//   engine::ComponentTypes types; engine::RegisterEngineTypes(types);  // Camera, Animator, BoxCollider2D, ...
namespace engine {

class ComponentTypes;
void RegisterEngineTypes(ComponentTypes& types);

}  // namespace engine
