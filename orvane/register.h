#pragma once
// Registers every component type of the game with a World's type registry, so templates can
// name them and by-name calls reach them. Call once per World, before loading content, or
// once per Content that Worlds share (engine/content/content.h).
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {
class ComponentTypes;
struct Content;
}  // namespace engine

namespace Orvane {

void RegisterTypes(engine::ComponentTypes& types);

/// Content over `roots` with the game's types registered, for Worlds that share what is parsed
/// (WorldOptions::content): the plays of a level check, the launches of a random player.
std::shared_ptr<engine::Content> MakeGameContent(std::vector<std::filesystem::path> roots);

}  // namespace Orvane
