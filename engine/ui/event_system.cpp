#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "engine/scene/guarded_call.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_context.h"

namespace engine::ui {
namespace {

bool Alive(const Component& c) { return c.enabled() && !c.destroyPending(); }

Ref<SceneObject> RefOf(SceneObject* o) { return o ? o->ref() : Ref<SceneObject>{}; }

}  // namespace

// ---- hit testing -----------------------------------------------------------------------

// What a component is to the hit test, remembered per dynamic type: a dynamic_cast that fails
// across the widgets' several bases costs far more than the rest of the walk.
std::uint8_t EventSystem::KindOf(const Component& c) const {
  const std::type_info& type = typeid(c);
  for (const auto& [t, kind] : kinds_)
    if (t == &type) return kind;
  std::uint8_t kind = 0;
  if (dynamic_cast<const RectTransform*>(&c)) kind |= kRect;
  if (dynamic_cast<const Graphic*>(&c)) kind |= kGraphic;
  if (dynamic_cast<const Mask*>(&c)) kind |= kMask;
  kinds_.emplace_back(&type, kind);
  return kind;
}

// The topmost hit element in the subtree of the active object `o`, with the point in the space
// of o's parent: children last to first (each above the ones before it and above `o`), then `o`.
SceneObject* EventSystem::Hit(SceneObject& o, Vec3 inParent) const {
  const RectTransform* rect = nullptr;
  bool target = false, mask = false;
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    const Component* c = o.component(i);
    const std::uint8_t kind = KindOf(*c);
    if (!kind || !Alive(*c)) continue;
    if (kind & kRect) rect = static_cast<const RectTransform*>(c);
    if (kind & kGraphic) target = target || static_cast<const Graphic*>(c)->raycastTarget();
    if (kind & kMask) mask = true;
  }
  // Resolving the rectangle places the transform, so it comes before the point is mapped.
  const Rect area = rect ? rect->rect() : Rect{};
  const Vec3 local = o.transform().ParentToLocal(inParent);
  const bool inside = rect && area.Contains({local.x, local.y});
  if (inside || !(mask && rect))
    for (std::size_t i = o.childCount(); i-- > 0;) {
      SceneObject& child = *o.child(i);
      if (!child.activeSelf()) continue;
      if (SceneObject* h = Hit(child, local)) return h;
    }
  return target && inside ? &o : nullptr;
}

// ---- canvases and lookups --------------------------------------------------------------

void EventSystem::AddCanvas(Canvas& c) {
  RemoveCanvas(c);
  canvases_.push_back(c.refAs<Canvas>());
}

void EventSystem::RemoveCanvas(Canvas& c) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
  topmostStale_ = true;  // AddCanvas comes through here too
}

// Every canvas comes and goes through AddCanvas / RemoveCanvas, so the listed pointers are
// valid until the list is stale; what can change without them is a sortingOrder, and (while a
// deactivation is on its way to a canvas's OnDisable) whether a listed canvas is enabled.
bool EventSystem::TopmostUpToDate() const {
  if (topmostStale_ || topmost_.size() != canvases_.size()) return false;
  for (std::size_t i = 0; i < topmost_.size(); ++i)
    if (topmost_[i]->sortingOrder != topmostOrders_[i] || !topmost_[i]->isActiveAndEnabled()) return false;
  return true;
}

const std::vector<Canvas*>& EventSystem::canvases() const {
  if (TopmostUpToDate()) return topmost_;
  // Built in the storage of the last list. Enabled last first, then a stable insertion sort by
  // sortingOrder, highest first (a handful of canvases; std::stable_sort would allocate).
  topmost_.clear();
  topmostOrders_.clear();
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    Canvas* c = it->get();
    if (!c || !c->isActiveAndEnabled()) continue;
    std::size_t at = topmost_.size();
    topmost_.push_back(c);
    topmostOrders_.push_back(c->sortingOrder);
    for (; at > 0 && topmostOrders_[at - 1] < c->sortingOrder; --at) {
      topmost_[at] = topmost_[at - 1];
      topmostOrders_[at] = topmostOrders_[at - 1];
    }
    topmost_[at] = c;
    topmostOrders_[at] = c->sortingOrder;
  }
  topmostStale_ = false;
  return topmost_;
}

SceneObject* EventSystem::Raycast(Vec2 screen) const {
  for (Canvas* c : canvases()) {
    if (!c->isRoot()) continue;  // a nested canvas is part of the tree of the one above it
    const Vec2 p = c->ScreenToCanvas(screen);
    SceneObject& root = c->object();
    const SceneObject* above = root.parent();
    const Vec3 inParent = above ? above->transform().InverseTransformPoint({p.x, p.y, 0}) : Vec3{p.x, p.y, 0};
    if (SceneObject* h = Hit(root, inParent)) return h;
  }
  return nullptr;
}

std::optional<Vec2> EventSystem::FindUncoveredPoint() const {
  Vec2 screen = Canvas::kDefaultReferenceResolution;
  if (const ScreenSize s = world_.platform().screen; !s.empty())
    screen = {static_cast<float>(s.width), static_cast<float>(s.height)};
  constexpr int kCols = 9, kRows = 16;
  std::vector<Vec2> points;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      points.push_back(
          {(static_cast<float>(c) + 0.5f) * screen.x / kCols, (static_cast<float>(r) + 0.5f) * screen.y / kRows});
  const Vec2 mid = screen * 0.5f;
  auto dist = [&](Vec2 p) { return (p.x - mid.x) * (p.x - mid.x) + (p.y - mid.y) * (p.y - mid.y); };
  std::stable_sort(points.begin(), points.end(), [&](Vec2 a, Vec2 b) { return dist(a) < dist(b); });
  for (Vec2 p : points)
    if (!Raycast(p)) return p;
  return std::nullopt;
}

bool EventSystem::IsPressed(int pointerId) const {
  return std::any_of(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == pointerId && p.down; });
}

// ---- fallbacks and focus ---------------------------------------------------------------

void EventSystem::AddFallback(Component& handler) {
  RemoveFallback(handler);
  fallbacks_.push_back(handler.ref());
}

void EventSystem::RemoveFallback(Component& handler) {
  std::erase_if(fallbacks_, [&](const Ref<Component>& r) { return !r || r.get() == &handler; });
}

void EventSystem::ToFallbacks(bool down, const PointerEventData& e) {
  // The handlers as they are now, whatever they add or remove: in a kept list, or (when a
  // handler dispatches a pointer itself) in one of this call's own.
  std::vector<Ref<Component>> nested;
  std::vector<Ref<Component>>& handlers = fallbackDepth_ == 0 ? fallbackWalk_ : nested;
  handlers.assign(fallbacks_.begin(), fallbacks_.end());
  ++fallbackDepth_;
  struct Leave {
    EventSystem& es;
    std::vector<Ref<Component>>& walked;
    ~Leave() {
      walked.clear();
      --es.fallbackDepth_;
    }
  } leave{*this, handlers};
  for (const Ref<Component>& r : handlers) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    GuardedCall("pointer handler", c, [&] {
      if (down) {
        if (auto* h = dynamic_cast<PointerDownHandler*>(c)) h->OnPointerDown(e);
      } else if (auto* h = dynamic_cast<PointerUpHandler*>(c)) {
        h->OnPointerUp(e);
      }
    });
  }
}

InputField* EventSystem::focus() const { return focus_.get(); }

void EventSystem::SetFocus(InputField* field) {
  InputField* old = focus_.get();
  if (old == field) return;
  focus_ = field ? field->refAs<InputField>() : Ref<InputField>{};
  if (old) old->onEndEdit.Invoke(old->text());
}

// ---- the input phase -------------------------------------------------------------------

void EventSystem::Input() {
  for (std::size_t i = 0; i < canvases_.size(); ++i)
    if (Canvas* c = canvases_[i].get()) c->Refresh();
  world_.input().DispatchPointers([this](const PointerEvent& e) { Dispatch(e); });
  DeliverTyping();
}

void EventSystem::Render() {
  if (UiContext::Of(world_).ResolveChanged()) return;
  for (std::size_t i = 0; i < canvases_.size(); ++i)
    if (Canvas* c = canvases_[i].get(); c && c->isActiveAndEnabled()) c->ResolveLayout();
}

void EventSystem::DeliverTyping() {
  engine::Input& in = world_.input();
  const std::string typed = in.TakeText();
  InputField* f = focus();
  if (!f || !f->IsInteractable()) return;
  if (!typed.empty()) f->Type(typed);
  if (in.GetKeyDown(Key::Backspace)) f->Backspace();
  if (in.GetKeyDown(Key::Left)) f->MoveCaret(-1);
  if (in.GetKeyDown(Key::Right)) f->MoveCaret(1);
  if (in.GetKeyDown(Key::Return)) f->Unfocus();
}

EventSystem::Pointer& EventSystem::State(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

void EventSystem::Dispatch(const PointerEvent& ev) {
  Pointer& p = State(ev.pointerId);
  PointerEventData e{ev.screen, p.pressPosition, ev.screen - p.position, ev.pointerId};
  switch (ev.phase) {
    case PointerPhase::Down:
      if (p.down) Up(p, e);  // a down without its up: that press ends here first
      p = Pointer{};
      p.id = ev.pointerId;
      p.down = true;
      p.pressPosition = p.position = ev.screen;
      e.pressPosition = ev.screen;
      e.delta = {};
      Down(p, e);
      break;
    case PointerPhase::Move:
      if (!p.down) return;
      p.position = ev.screen;
      Move(p, e);
      break;
    case PointerPhase::Up:
      if (!p.down) return;
      p.position = ev.screen;
      Up(p, e);
      p.down = false;
      p.press.reset();
      p.clickTarget.reset();
      p.drag.reset();
      break;
  }
}

void EventSystem::Down(Pointer& p, const PointerEventData& e) {
  SceneObject* hit = Raycast(e.position);
  if (InputField* f = focus(); f && !(hit && (hit == &f->object() || hit->IsChildOf(f->object())))) f->Unfocus();
  if (!hit) {
    p.toFallback = true;
    ToFallbacks(true, e);
    return;
  }
  // Freed only at the end of the frame: `hit` stays valid whatever the handlers do.
  SceneObject* pressed = SendPointerDown(*hit, e);
  SceneObject* click = FindHandler<PointerClickHandler>(*hit);
  p.press = RefOf(pressed ? pressed : click);
  p.clickTarget = RefOf(click);
  SceneObject* drag = FindHandler<DragHandler>(*hit);
  p.drag = RefOf(drag);
  p.eligibleForClick = true;
  if (drag) SendInitializePotentialDrag(*drag, e, Propagation::Target);
}

void EventSystem::Move(Pointer& p, const PointerEventData& e) {
  if (p.toFallback) return;
  SceneObject* drag = p.drag.get();
  if (!drag) return;
  if (!p.dragging) {
    const Vec2 d = e.position - p.pressPosition;
    if (std::sqrt(d.x * d.x + d.y * d.y) < dragThreshold) return;
    p.dragging = true;
    SendBeginDrag(*drag, e, Propagation::Target);
  }
  if (SceneObject* press = p.press.get(); press && press != drag) {
    SendPointerUp(*press, e, Propagation::Target);
    p.press.reset();
    p.eligibleForClick = false;
  }
  SendDrag(*drag, e, Propagation::Target);
}

void EventSystem::Up(Pointer& p, const PointerEventData& e) {
  if (p.toFallback) {
    ToFallbacks(false, e);
    return;
  }
  SceneObject* hit = Raycast(e.position);
  SceneObject* clickUp = hit ? FindHandler<PointerClickHandler>(*hit) : nullptr;
  if (SceneObject* press = p.press.get()) SendPointerUp(*press, e, Propagation::Target);
  if (SceneObject* click = p.clickTarget.get(); click && p.eligibleForClick && click == clickUp)
    SendPointerClick(*click, e, Propagation::Target);
  if (SceneObject* drag = p.drag.get(); drag && p.dragging) SendEndDrag(*drag, e, Propagation::Target);
}

}  // namespace engine::ui
