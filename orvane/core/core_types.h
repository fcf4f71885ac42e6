#pragma once
// Registers the core services' component types (by-name calls reach them through this).
namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterCoreTypes(engine::ComponentTypes& types);

}  // namespace Orvane
