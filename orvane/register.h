#pragma once
// Registers every component type of the game with a World's type registry, so templates can
// name them and by-name calls reach them. Call once per World, before loading content.
namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterTypes(engine::ComponentTypes& types);

}  // namespace Orvane
