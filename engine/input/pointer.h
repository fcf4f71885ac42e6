#pragma once
// Pointer events of the UI event system. A component receives them by implementing the
// handler interfaces below; the event system (engine/ui/event_system.h) decides which object
// gets which event, and these functions deliver it.
//
//   class Knob : public engine::Component, public engine::DragHandler { void OnDrag(const PointerEventData&) override;
//   };
//
// Delivery: an event goes to the hit object or bubbles up to its nearest ancestor that has an
// active and enabled handler of that kind; every such handler on that one object receives it.
// An exception thrown by a handler is logged with the object named, and delivery goes on.
#include "engine/base/math.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  Vec2 position;       // screen pixels, origin top left, y down (as engine::PointerEvent)
  Vec2 pressPosition;  // where this pointer went down
  Vec2 delta;          // movement since the previous event of this pointer, screen pixels
  int pointerId = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

/// Receives the up of a pointer whose down it took, wherever the up happens.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

/// Down and up over the same handler, with no drag in between.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

/// Told at the down that a drag may follow (a scroll view stops its inertia here).
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(const PointerEventData& e) = 0;
};

/// The drag events go to the nearest drag handler above the element that took the down, once
/// the pointer has moved past the event system's drag threshold.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

/// Bubble: the hit object or its nearest ancestor with a handler. Target: the given object only
/// (for an object already chosen, such as the one that took the down).
enum class Propagation { Bubble, Target };

/// The object that would receive an event of handler kind H (one of the interfaces above) sent
/// to `hit`, or nullptr.
template <class H>
SceneObject* FindHandler(SceneObject& hit, Propagation p = Propagation::Bubble);

/// Delivers one event; returns the object that handled it, or nullptr.
SceneObject* SendPointerDown(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);
SceneObject* SendPointerUp(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);
SceneObject* SendPointerClick(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);
SceneObject* SendInitializePotentialDrag(SceneObject& hit, const PointerEventData& e,
                                         Propagation p = Propagation::Bubble);
SceneObject* SendBeginDrag(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);
SceneObject* SendDrag(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);
SceneObject* SendEndDrag(SceneObject& hit, const PointerEventData& e, Propagation p = Propagation::Bubble);

}  // namespace engine
