#pragma once
// A headless World with the UI types and one root canvas at the reference size (1080 x 1920
// canvas units = screen pixels), and helpers to build elements and to point at them.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_context.h"
#include "engine/ui/ui_types.h"

namespace uitest {

constexpr float kFrame = 1.0f / 60.0f;

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    engine::ui::RegisterTypes(world.types());
    canvasObject = &world.CreateObject("Canvas");
    canvasObject->SetTag("Canvas");
    canvas = &canvasObject->AddComponent<engine::ui::Canvas>();
  }

  /// An element under `parent` (the canvas when null) with fixed anchors at `anchor`, its centre
  /// `at` from them and the given size; with a hit-tested Image unless `image` is false.
  engine::SceneObject& Element(const std::string& name, engine::Vec2 at, engine::Vec2 size,
                               engine::SceneObject* parent = nullptr, bool image = true, engine::Vec2 anchor = {0, 0}) {
    engine::SceneObject& o = world.CreateObject(name, parent ? parent : canvasObject);
    auto& rt = o.AddComponent<engine::ui::RectTransform>();
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    if (image) o.AddComponent<engine::ui::Image>();
    return o;
  }
  engine::ui::RectTransform& RectOf(engine::SceneObject& o) { return *engine::ui::RectTransform::Of(o); }

  engine::ui::EventSystem& events() { return engine::ui::EventSystem::Of(world); }
  engine::ui::UiContext& ui() { return engine::ui::UiContext::Of(world); }

  /// Screen pixels (top-left origin) of a canvas point (bottom-left origin).
  engine::Vec2 Screen(engine::Vec2 canvasPoint) const { return canvas->CanvasToScreen(canvasPoint); }
  void Queue(engine::PointerPhase phase, engine::Vec2 canvasPoint, int id = 0) {
    world.input().QueuePointer({phase, Screen(canvasPoint), id});
  }
  /// A down and an up at a canvas point, delivered by one frame.
  void Tap(engine::Vec2 canvasPoint) {
    Queue(engine::PointerPhase::Down, canvasPoint);
    Queue(engine::PointerPhase::Up, canvasPoint);
    world.Frame(kFrame);
  }
  /// The element a down at a canvas point would hit ("" for none).
  std::string HitName(engine::Vec2 canvasPoint) {
    engine::SceneObject* hit = events().Raycast(Screen(canvasPoint));
    return hit ? hit->name() : "";
  }

  engine::World world;
  engine::SceneObject* canvasObject = nullptr;
  engine::ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
