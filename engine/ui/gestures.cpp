/*
 * Works out where a UI element sits on screen, decides whether a click at its centre would reach
 * it, and queues the pointer events for that click. QueueClick runs CheckClick and, when that
 * succeeds, hands the computed point to QueueTap. CheckClick stops at the first failed test, so
 * the reported problem names one cause even when several hold.
 */
#include "engine/ui/gestures.h"

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

#include <algorithm>

namespace engine::ui {
namespace {

// Starts at the parent, so a Mask on the target itself does not count. The result of Of is
// dereferenced without a test because clips() already requires a RectTransform.
bool InsideMasks(const SceneObject& target, Vec2 canvasPoint) {
  for (const SceneObject* o = target.parent(); o; o = o->parent())
    if (const Mask* m = o->GetComponent<Mask>(); m && m->clips())
      if (!RectTransform::Of(*o)->ContainsWorldPoint(canvasPoint)) return false;
  return true;
}

}  // namespace

std::string PathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const SceneObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

std::optional<Vec2> ScreenCenter(const SceneObject& target) {
  const RectTransform* rt = RectTransform::Of(target);
  const Canvas* canvas = Canvas::Of(target);
  if (!rt || !canvas) return std::nullopt;
  // rect() has to come before TransformPoint: it resolves a dirty rectangle, and resolving is what
  // places the Transform.
  const Rect r = rt->rect();
  const Vec3 c = rt->transform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  return canvas->CanvasToScreen({c.x, c.y});
}

std::optional<ScreenRect> ScreenBounds(const SceneObject& target) {
  const RectTransform* rt = RectTransform::Of(target);
  const Canvas* canvas = Canvas::Of(target);
  if (!rt || !canvas) return std::nullopt;
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const Vec3& c : rt->worldCorners()) {
    const Vec2 s = canvas->CanvasToScreen({c.x, c.y});
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
  }
  return ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

ClickCheck CheckClick(World& world, SceneObject& target) {
  ClickCheck out;
  if (!target.activeInHierarchy()) return out.problem = "is not active", out;
  if (!RectTransform::Of(target)) return out.problem = "has no RectTransform", out;
  const Canvas* canvas = Canvas::Of(target);
  if (!canvas) return out.problem = "is on no canvas", out;
  out.screen = *ScreenCenter(target);
  const SceneObject* hit = EventSystem::Of(world).Raycast(out.screen);
  // Tested before the hit result, since a masked-out target would otherwise be reported as covered
  // or as taking no pointer.
  if (!InsideMasks(target, canvas->ScreenToCanvas(out.screen))) return out.problem = "is outside its mask", out;
  if (!hit) return out.problem = "takes no pointer (no hit-tested graphic)", out;
  // A hit below the target counts too, such as a label inside a button; the handler search then
  // starts from that hit object.
  if (hit != &target && !hit->IsChildOf(target)) return out.problem = "is covered by '" + PathOf(*hit) + "'", out;
  SceneObject* handler = FindHandler<PointerClickHandler>(*const_cast<SceneObject*>(hit));
  if (!handler) return out.problem = "has no click handler", out;
  if (const Selectable* s = handler->GetComponent<Selectable>(); s && !s->IsInteractable())
    return out.problem = "is not interactable", out;
  out.ok = true;
  return out;
}

ClickCheck QueueClick(World& world, SceneObject& target, int pointerId) {
  ClickCheck c = CheckClick(world, target);
  if (c.ok) QueueTap(world, c.screen, pointerId);
  return c;
}

void QueueTap(World& world, Vec2 screen, int pointerId) {
  // Down must be queued before Up, and both carry the same pointer id so that they form one press.
  world.input().QueuePointer({PointerPhase::Down, screen, pointerId});
  world.input().QueuePointer({PointerPhase::Up, screen, pointerId});
}

}  // namespace engine::ui
