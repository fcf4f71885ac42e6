#pragma once
// Registers the engine's own component types; every World does this when it is made.
namespace engine {

class ComponentTypes;
void RegisterEngineTypes(ComponentTypes& types);

}  // namespace engine
