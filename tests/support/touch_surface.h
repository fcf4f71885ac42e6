#pragma once
// The game's touch surface in a test: counts the pointers no UI element takes (it is one of the
// event system's fallback handlers while enabled).
#include "engine/input/pointer.h"
#include "engine/scene/object.h"
#include "engine/ui/event_system.h"

namespace testsupport {

class TouchSurface : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  int downs = 0, ups = 0;
  void OnPointerDown(const engine::PointerEventData&) override { ++downs; }
  void OnPointerUp(const engine::PointerEventData&) override { ++ups; }

 protected:
  void OnEnable() override { engine::ui::EventSystem::Of(world()).AddFallback(*this); }
  void OnDisable() override { engine::ui::EventSystem::Of(world()).RemoveFallback(*this); }
};

}  // namespace testsupport
