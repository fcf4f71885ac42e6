#pragma once
// Registers the UI component types with a World's type registry, so templates can name them:
// RectTransform, Canvas, Image, Text, Button, Toggle, ToggleGroup, Slider, ScrollRect, Mask,
// InputField. The game calls it with its own types; engine tests call it for their Worlds.
//
//   engine::ui::RegisterTypes(world.types());
namespace engine {
class ComponentTypes;
}

namespace engine::ui {

void RegisterTypes(ComponentTypes& types);

}  // namespace engine::ui
