/*
 * Routes one pointer event to the components that handle it. Each Send function names a handler
 * interface and passes a small lambda to Deliver, which asks FindHandler for the receiving object
 * and then calls that object's handlers in component order. No state is kept between calls, so the
 * caller has to remember which object took a down or a drag.
 */
#include "engine/input/pointer.h"

#include "engine/scene/guarded_call.h"
#include "engine/scene/object.h"

namespace engine {
namespace {

// The dynamic_cast is a cross-cast from Component to an unrelated interface, so a component
// qualifies just by also inheriting Handler. Disabled components don't count, which lets an event
// bubble past an object whose handlers are all off.
template <class Handler>
bool HasHandler(const SceneObject& o) {
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.component(i);
    if (dynamic_cast<Handler*>(c) && c->isActiveAndEnabled()) return true;
  }
  return false;
}

template <class Handler, class Call>
SceneObject* Deliver(SceneObject& hit, Propagation p, Call call) {
  SceneObject* target = FindHandler<Handler>(hit, p);
  if (!target) return nullptr;
  // Index walk, each component checked when its turn comes: a handler may disable or add the
  // components after it.
  for (std::size_t i = 0; i < target->componentCount(); ++i) {
    // The count and the component are read afresh on each pass, so a handler appended by an
    // earlier one still gets this same event.
    Component* c = target->component(i);
    auto* h = dynamic_cast<Handler*>(c);
    if (!h || !c->isActiveAndEnabled()) continue;
    GuardedCall("pointer handler", c, [&] { call(*h); });
  }
  return target;
}

}  // namespace

template <class H>
SceneObject* FindHandler(SceneObject& hit, Propagation p) {
  // Target never climbs: an object without an active handler of its own yields nullptr, even if
  // its parent has one.
  if (p == Propagation::Target) return HasHandler<H>(hit) ? &hit : nullptr;
  for (SceneObject* o = &hit; o; o = o->parent())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

// The template's body is visible in this .cpp alone, so other files can link only against the
// kinds instantiated here; a new handler interface needs its own line.
template SceneObject* FindHandler<PointerDownHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<PointerUpHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<PointerClickHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<InitializePotentialDragHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<BeginDragHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<DragHandler>(SceneObject&, Propagation);
template SceneObject* FindHandler<EndDragHandler>(SceneObject&, Propagation);

SceneObject* SendPointerDown(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<PointerDownHandler>(hit, p, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}
SceneObject* SendPointerUp(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<PointerUpHandler>(hit, p, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
}
SceneObject* SendPointerClick(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<PointerClickHandler>(hit, p, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}
SceneObject* SendInitializePotentialDrag(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<InitializePotentialDragHandler>(
      hit, p, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}
// Each kind is searched for separately. With Bubble, an object that has only a DragHandler is
// passed over here and an ancestor may get the begin; callers that want one receiver pass Target.
SceneObject* SendBeginDrag(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<BeginDragHandler>(hit, p, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
}
SceneObject* SendDrag(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<DragHandler>(hit, p, [&](DragHandler& h) { h.OnDrag(e); });
}
SceneObject* SendEndDrag(SceneObject& hit, const PointerEventData& e, Propagation p) {
  return Deliver<EndDragHandler>(hit, p, [&](EndDragHandler& h) { h.OnEndDrag(e); });
}

}  // namespace engine
