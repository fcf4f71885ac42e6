#pragma once
// Registers the panel bases and the screens' component types by their names.

namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterPanelTypes(engine::ComponentTypes& types);

}  // namespace Orvane
