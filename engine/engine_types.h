#pragma once
// Registers the engine's own component types; every World does this when it is made. The UI
// types register separately (engine/ui/ui_types.h).
namespace engine {

class ComponentTypes;
void RegisterEngineTypes(ComponentTypes& types);

}  // namespace engine
