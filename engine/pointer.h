#pragma once
// Pointer events of the UI event system. A component receives them by implementing the
// handler interfaces; an event goes to the hit object and bubbles up to the nearest ancestor
// with a handler of its kind.
#include "engine/math.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  Vec2 position;  // screen pixels
  int pointerId = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

/// Delivers one event to `hit` or its nearest ancestor with an enabled handler of that kind.
/// Returns the object that handled it, or nullptr.
SceneObject* SendPointerDown(SceneObject& hit, const PointerEventData& e);
SceneObject* SendPointerUp(SceneObject& hit, const PointerEventData& e);
SceneObject* SendPointerClick(SceneObject& hit, const PointerEventData& e);

}  // namespace engine
