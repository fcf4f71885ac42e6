#pragma once
// Registers the UI framework's component types (panel base, list view) by their names.

namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterUiTypes(engine::ComponentTypes& types);

}  // namespace Orvane
