// A click through the pointer path: a canvas with a button; a finger down and up at the button's
// centre goes through the input queue and the UI's event system, as a touch on a phone does.
#include <cstdio>

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

int main() {
  engine::World world;
  engine::ui::RegisterTypes(world.types());

  engine::SceneObject& canvasObject = world.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<engine::ui::Canvas>();  // 1080 x 1920 reference units

  engine::SceneObject& start = world.CreateObject("StartBtn", &canvasObject);
  auto& rect = start.AddComponent<engine::ui::RectTransform>();
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});  // centred on the canvas
  rect.SetSizeDelta({400, 150});
  start.AddComponent<engine::ui::Image>();  // what the pointer hits
  auto& button = start.AddComponent<engine::ui::Button>();
  button.onClick.AddListener([&] { std::printf("clicked %s\n", start.name().c_str()); });

  world.Frame(1.0f / 60);  // the canvas lays itself out
  const engine::Vec2 centre = canvas.CanvasToScreen({540, 960});
  world.input().QueuePointer({engine::PointerPhase::Down, centre, 0});
  world.input().QueuePointer({engine::PointerPhase::Up, centre, 0});
  world.Frame(1.0f / 60);  // the event system delivers both: a click
  return 0;
}
