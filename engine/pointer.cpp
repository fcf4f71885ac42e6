/*
 * Delivers pointer down, up and click events through one shared template. Bubble climbs from the
 * hit object through its parents and stops at the first one with an active, enabled handler of the
 * event's kind, calling every such handler on that object.
 */
#include "engine/pointer.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {
namespace {

template <class Handler, class Call>
SceneObject* Bubble(SceneObject& hit, Call call) {
  for (SceneObject* o = &hit; o; o = o->parent()) {
    bool handled = false;
    for (std::size_t i = 0; i < o->componentCount(); ++i) {
      Component* c = o->component(i);
      auto* h = dynamic_cast<Handler*>(c);
      if (!h || !c->isActiveAndEnabled()) continue;
      // Set before the call, so a handler that throws still counts as having handled the event,
      // and it does not go on to the parent.
      handled = true;
      try {
        call(*h);
      } catch (const std::exception& ex) {
        LogError(std::string("Exception in pointer handler of '") + o->name() + "': " + ex.what());
      }
    }
    if (handled) return o;
  }
  return nullptr;
}

}  // namespace

SceneObject* SendPointerDown(SceneObject& hit, const PointerEventData& e) {
  return Bubble<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}
SceneObject* SendPointerUp(SceneObject& hit, const PointerEventData& e) {
  return Bubble<PointerUpHandler>(hit, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
}
SceneObject* SendPointerClick(SceneObject& hit, const PointerEventData& e) {
  return Bubble<PointerClickHandler>(hit, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

}  // namespace engine
