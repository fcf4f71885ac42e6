/*
 * Computes UI rectangles lazily from anchors, pivot, size delta and anchored position, and keeps
 * the Transform in step. Setters that affect layout call MarkDirty, which spreads to child
 * rectangles; the next rect() call runs Resolve, parent first. Direct moves of the Transform are
 * detected by comparing it with `written_` and folded into the anchored position. The geometry
 * queries call rect() before using the Transform, because resolving may move it.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/ui_context.h"

namespace engine::ui {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

}  // namespace

RectTransform& RectTransform::Ensure(SceneObject& object) {
  if (RectTransform* rt = Of(object)) return *rt;
  return object.AddComponent<RectTransform>();
}

void RectTransform::MarkDirty() {
  // A new component starts dirty but not announced, so its first call still gets through to the
  // UiContext. Stopping early later on relies on a dirty rectangle having no clean child
  // rectangle.
  if (dirty_ && announced_) return;  // already dirty: so is everything below (see Resolve)
  dirty_ = true;
  announced_ = true;
  UiContext& ui = UiContext::Of(world());
  ++ui.layoutEpoch_;
  ui.Changed(*this);
  // Rectangles below depend on this one; those under an object without a RectTransform do not.
  const SceneObject& o = object();
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (RectTransform* child = Of(*o.child(i))) child->MarkDirty();
}

void RectTransform::SyncFromTransform() const {
  // Until the first resolve `written_` holds no real position to compare with. Afterwards the
  // difference is the outside move: written (10, 0) and a Transform at (15, 0) shift the anchored
  // position by (5, 0).
  if (!resolvedOnce_) return;
  const Vec2 local = XY(transform().localPosition());
  if (local == written_) return;
  anchored_ = anchored_ + (local - written_);
  written_ = local;
}

void RectTransform::Resolve() const {
  Rect parent{};
  if (const SceneObject* p = object().parent())
    if (const RectTransform* prt = Of(*p)) parent = prt->rect();  // parent first
  // Must run before `written_` is replaced below, or a direct move of the Transform would be lost.
  SyncFromTransform();
  const Vec3 local = transform().localPosition();
  if (!anchoredKnown_) anchored_ = XY(local);
  anchoredKnown_ = true;
  const Vec2 anchorSpan = anchorMax_ - anchorMin_;
  // Example: a parent rectangle of (-100, -50, 200, 100), anchors (0, 0) to (1, 1), a centred
  // pivot and size delta (-40, -40) give reference point (0, 0), size (160, 60) and rectangle
  // (-80, -30, 160, 60).
  anchorRef_ = parent.min() + Mul(parent.size(), anchorMin_ + Mul(anchorSpan, pivot_));
  const Vec2 size = Mul(anchorSpan, parent.size()) + sizeDelta_;
  rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  written_ = anchorRef_ + anchored_;
  if (written_.x != local.x || written_.y != local.y) transform().SetLocalPosition({written_.x, written_.y, local.z});
  dirty_ = false;
  resolvedOnce_ = true;
  ++UiContext::Of(world()).rectResolves_;
}

Vec2 RectTransform::anchoredPosition() const {
  if (!anchoredKnown_) return XY(transform().localPosition());
  SyncFromTransform();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  // Absorbs an earlier direct move first; otherwise the next resolve would add that move on top of
  // `v`.
  SyncFromTransform();
  anchored_ = v;
  anchoredKnown_ = true;
  if (dirty_) return;  // placed when it resolves; nothing below depends on where this one sits
  written_ = anchorRef_ + v;
  const Vec3 local = transform().localPosition();
  if (written_.x != local.x || written_.y != local.y) transform().SetLocalPosition({written_.x, written_.y, local.z});
}

void RectTransform::SetAnchorMin(Vec2 v) {
  // Setting an equal value, here and in the setters below, leaves a clean rectangle clean and
  // spares the subtree a relayout.
  if (v == anchorMin_) return;
  anchorMin_ = v;
  MarkDirty();
}

void RectTransform::SetAnchorMax(Vec2 v) {
  if (v == anchorMax_) return;
  anchorMax_ = v;
  MarkDirty();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  anchorMin_ = min;
  anchorMax_ = max;
  MarkDirty();
}

void RectTransform::SetPivot(Vec2 v) {
  if (v == pivot_) return;
  pivot_ = v;
  MarkDirty();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  MarkDirty();
}

// Solves the size formula of Resolve for sizeDelta: with a parent 200 wide and anchors 0 to 1, a
// width of 160 gives -40. The other axis is kept, and a stretched element still follows later
// parent resizes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  Rect parent{};
  if (const SceneObject* p = object().parent())
    if (const RectTransform* prt = Of(*p)) parent = prt->rect();
  Vec2 d = sizeDelta_;
  if (i == 0)
    d.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
  else
    d.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

Rect RectTransform::rect() const {
  EnsureResolved();
  return rect_;
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  const Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
          t.TransformPoint({r.x + r.width, r.y + r.height, 0}), t.TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::worldRect() const {
  const std::array<Vec3, 4> c = worldCorners();
  // Bounds grow from the first corner, so rotation widens them: a 100 x 100 square turned by 45
  // degrees gives about 141 x 141.
  Vec2 lo{c[0].x, c[0].y}, hi = lo;
  for (const Vec3& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::FromMinMax(lo, hi);
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  // rect() is evaluated before the argument, so the Transform is already placed when the point is
  // mapped into local space.
  return rect().Contains(XY(transform().InverseTransformPoint({world.x, world.y, 0})));
}

}  // namespace engine::ui
