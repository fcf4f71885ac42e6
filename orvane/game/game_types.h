#pragma once
// Registers the gameplay component types: run input, the level track and its barriers, the
// character, the boss and the play field, and the scenery movers.
namespace engine {
class ComponentTypes;
}

namespace Orvane {

void RegisterGameTypes(engine::ComponentTypes& types);

// Each part of the play field registers its own types (called by RegisterGameTypes).
void RegisterTrackTypes(engine::ComponentTypes& types);    // barriers and the level track
void RegisterActorTypes(engine::ComponentTypes& types);    // character, boss, play field root
void RegisterSceneryTypes(engine::ComponentTypes& types);  // scenery movers

}  // namespace Orvane
