/*
 * Moves a content rectangle inside a viewport by pointer drags, by code and by per-frame motion.
 * Each path measures both rectangles with ComputeBounds; drags and frame motion then ask Offset
 * how far the content would leave an edge. Drag handlers place the content directly, while
 * OnUpdate samples the drag's velocity and, once the drag ends, uses it for the glide or spring.
 * Changes are reported through NotifyIfMoved, which compares against the last position and bounds
 * it stored.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// A critically damped spring from `current` towards `target` over about `smoothTime` seconds;
// never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps an elasticity of 0 from dividing by zero; the spring then returns almost at
  // once.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the step reached or crossed the target from either side; landing exactly on it with
  // no velocity ends the motion.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

// How far content pulled `overStretch` past an edge shows: less and less, never more than the
// view's size.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a view of 100, a pull of 20 shows as about 9.9 and a pull of 100 as about 35.5. The sign
  // follows the pull.
  return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

}  // namespace

RectTransform* ScrollRect::content() const {
  // The path is searched only while the handle yields nothing; a rectangle found that way is kept
  // in content_ for later calls.
  if (RectTransform* c = content_.get()) return c;
  if (contentPath_.empty()) return nullptr;
  SceneObject* o = object().Find(contentPath_);
  RectTransform* c = o ? RectTransform::Of(*o) : nullptr;
  if (c) content_ = c->refAs<RectTransform>();
  return c;
}

void ScrollRect::SetContent(RectTransform* c) {
  content_ = c ? c->refAs<RectTransform>() : Ref<RectTransform>{};
  // Without this, content() would find the authored rectangle again after SetContent(nullptr).
  // Clearing hasPrev_ makes the next NotifyIfMoved record the new content without reporting a
  // move.
  contentPath_.clear();
  hasPrev_ = false;
}

RectTransform* ScrollRect::viewport() const {
  // Looked up on each call; a path that finds no object, or one without a RectTransform, falls
  // back to the scroll view's own rectangle.
  if (!viewportPath_.empty())
    if (SceneObject* o = object().Find(viewportPath_))
      if (RectTransform* v = RectTransform::Of(*o)) return v;
  return RectTransform::Of(object());
}

ScrollRect::Bounds ScrollRect::ComputeBounds() const {
  Bounds b;
  const RectTransform* view = viewport();
  const RectTransform* c = content();
  if (!view || !c) return b;
  b.view = view->rect();
  const Transform& vt = view->transform();
  Vec2 lo{}, hi{};
  bool first = true;
  // Taking the extremes of all the corners in view space gives an upright box even when the
  // content is rotated or scaled.
  for (const Vec3& corner : c->worldCorners()) {
    const Vec3 p = vt.InverseTransformPoint(corner);
    lo = first ? Vec2{p.x, p.y} : Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = first ? Vec2{p.x, p.y} : Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    first = false;
  }
  // Content smaller than the view counts as view-sized, placed by its pivot.
  Vec2 size = hi - lo, center = (lo + hi) * 0.5f;
  const Vec2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = At(b.view.size(), axis) - At(size, axis);
    if (excess > 0) {
      // Moves the centre so that the pivot's side stays put. Content 0..40 in a view 0..100 with
      // pivot 0 has excess 60: the centre goes from 20 to 50, giving 0..100.
      At(center, axis) -= excess * (At(pivot, axis) - 0.5f);
      At(size, axis) = At(b.view.size(), axis);
    }
  }
  b.content = Rect::FromMinMax(center - size * 0.5f, center + size * 0.5f);
  return b;
}

// The correction that brings the content, once moved by `delta`, back to the edge it left; zero on
// an axis that is locked or still covers the view. View 0..100 and content 0..300 moved by 20 give
// -20. ComputeBounds makes content at least view-sized, so a gap on one side at a time is enough
// to test.
Vec2 ScrollRect::Offset(const Bounds& b, Vec2 delta) const {
  Vec2 off{};
  if (movementType == MovementType::Unrestricted) return off;
  const Vec2 min = b.content.min() + delta, max = b.content.max() + delta;
  const Vec2 vmin = b.view.min(), vmax = b.view.max();
  if (horizontal) {
    if (min.x > vmin.x)
      off.x = vmin.x - min.x;
    else if (max.x < vmax.x)
      off.x = vmax.x - max.x;
  }
  if (vertical) {
    if (max.y < vmax.y)
      off.y = vmax.y - max.y;
    else if (min.y > vmin.y)
      off.y = vmin.y - min.y;
  }
  return off;
}

bool ScrollRect::ScreenToView(Vec2 screen, Vec2& local) const {
  const RectTransform* view = viewport();
  const Canvas* canvas = Canvas::Of(object());
  if (!view || !canvas) return false;
  const Vec2 c = canvas->ScreenToCanvas(screen);
  const Vec3 p = view->transform().InverseTransformPoint({c.x, c.y, 0});
  local = {p.x, p.y};
  return true;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content();
  if (!c) return;
  const Vec2 now = c->anchoredPosition();
  // A locked axis keeps its present position, so callers may pass a full 2D target.
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p != now) c->SetAnchoredPosition(p);
}

Vec2 ScrollRect::normalizedPosition() const {
  const Bounds b = ComputeBounds();
  Vec2 out{};
  for (int axis = 0; axis < 2; ++axis) {
    const float content = At(b.content.size(), axis), view = At(b.view.size(), axis);
    const float vmin = At(b.view.min(), axis), cmin = At(b.content.min(), axis);
    // Content no larger than the view has no range to divide by, so it reports 0 or 1. Otherwise
    // content -100..200 in a view 0..100 gives 100 / 200 = 0.5. Content pulled past an edge gives
    // values outside 0..1.
    At(out, axis) = content <= view ? (vmin > cmin ? 1.0f : 0.0f) : (vmin - cmin) / (content - view);
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = content();
  if (!c || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
  const Bounds b = ComputeBounds();
  Vec2 pos = c->anchoredPosition();
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = At(b.content.size(), axis) - At(b.view.size(), axis);
    // The content's lower edge belongs p * hidden below the view's. With a view 0..100, content
    // 0..300 and p 0.5, delta is -100.
    const float delta = At(b.view.min(), axis) - At(p, axis) * hidden - At(b.content.min(), axis);
    // Skips tiny differences, so setting the present position again does not shift the content by
    // rounding.
    if (std::abs(delta) > 0.01f) At(pos, axis) += delta;
  }
  c->SetAnchoredPosition(pos);
  velocity_ = {};
  NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
  const RectTransform* c = content();
  if (!c) return;
  const Bounds b = ComputeBounds();
  const Vec2 pos = c->anchoredPosition();
  const bool moved = hasPrev_ && (pos != prevPosition_ || b != prevBounds_);
  hasPrev_ = true;
  // Stored before the listeners run, so a listener that scrolls again is compared with the new
  // state, not the old one.
  prevPosition_ = pos;
  prevBounds_ = b;
  if (moved) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  // On failure dragging_ stays as it was, and OnDrag does nothing unless a drag has begun.
  if (!content() || !ScreenToView(e.position, pointerStart_)) return;
  contentStart_ = content()->anchoredPosition();
  // Starts the velocity measurement here, leaving out movement from before the drag.
  lastUpdatePosition_ = contentStart_;
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = content();
  Vec2 local;
  if (!dragging_ || !c || !ScreenToView(e.position, local)) return;
  // Measured from the drag's start, not the last event, so rounding and edge corrections do not
  // build up.
  Vec2 pos = contentStart_ + (local - pointerStart_);
  const Bounds b = ComputeBounds();
  const Vec2 off = Offset(b, pos - c->anchoredPosition());
  pos = pos + off;
  if (movementType == MovementType::Elastic) {
    // `pos` now sits on the edge; off points back inside, so subtracting its damped form puts part
    // of the pull back.
    if (off.x != 0) pos.x -= RubberDelta(off.x, b.view.width);
    if (off.y != 0) pos.y -= RubberDelta(off.y, b.view.height);
  }
  SetContentPosition(pos);
  NotifyIfMoved();
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::OnUpdate() {
  RectTransform* c = content();
  if (!c) return;
  const float dt = world().time().unscaledDeltaTime;
  if (dt > 0) {
    const Bounds b = ComputeBounds();
    const Vec2 off = Offset(b, {});
    const Vec2 now = c->anchoredPosition();
    // An offset alone is enough to run this: content left past an edge at rest must still spring
    // back.
    if (!dragging_ && (off != Vec2{} || velocity_ != Vec2{})) {
      Vec2 pos = now;
      for (int axis = 0; axis < 2; ++axis) {
        float& v = At(velocity_, axis);
        if (movementType == MovementType::Elastic && At(off, axis) != 0) {
          At(pos, axis) = SmoothDamp(At(now, axis), At(now, axis) + At(off, axis), v, elasticity, dt);
          if (std::abs(v) < 1) v = 0;
        } else if (inertia) {
          // The power makes the decay independent of frame rate: at 0.135 a velocity of 1000 is
          // 135 after one second.
          v *= std::pow(decelerationRate, dt);
          if (std::abs(v) < 1) v = 0;
          At(pos, axis) += v * dt;
        } else {
          v = 0;
        }
      }
      if (movementType == MovementType::Clamped) {
        // A glide that reaches an edge stops there: what is left of its velocity would only
        // press the content on against the edge, moving it by rounding every frame.
        const Vec2 cut = Offset(b, pos - now);
        for (int axis = 0; axis < 2; ++axis)
          if (At(cut, axis) != 0) At(velocity_, axis) = 0;
        pos = pos + cut;
      }
      SetContentPosition(pos);
    }
    if (dragging_ && inertia) {
      const Vec2 measured = (c->anchoredPosition() - lastUpdatePosition_) * (1 / dt);
      // Blends towards the newest sample to smooth uneven pointer events: about 0.17 of the gap at
      // 60 frames per second, all of it from 0.1 seconds up.
      const float t = std::min(dt * 10, 1.0f);
      velocity_ = velocity_ + (measured - velocity_) * t;
    }
  }
  lastUpdatePosition_ = c->anchoredPosition();
  // Also catches content moved or resized by other code since the last check.
  NotifyIfMoved();
}

}  // namespace engine::ui
