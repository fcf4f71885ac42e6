#pragma once
// Registers the level test tools' component types by their names.

namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterLevelTestTypes(engine::ComponentTypes& types);

}  // namespace Orvane
