/*
 * Maps between screen pixels and canvas units and keeps a root canvas's rectangle in step with the
 * screen. Refresh derives the scale and size, and Apply writes them to the RectTransform; the
 * scaling setters only clear measured_, so their effect waits for the next Refresh. ResolveLayout
 * compares the UiContext's epoch with the last one it handled to skip an unchanged tree.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_context.h"

namespace engine::ui {
namespace {

void ResolveTree(const SceneObject& o) {
  if (const RectTransform* rt = RectTransform::Of(o)) rt->rect();
  for (std::size_t i = 0; i < o.childCount(); ++i) ResolveTree(*o.child(i));
}

}  // namespace

void Canvas::SetReferenceResolution(Vec2 r) {
  // The negated comparisons also reject NaN, which would otherwise reach the logarithms in
  // Refresh.
  if (!(r.x > 0) || !(r.y > 0) || r == referenceResolution_) return;
  referenceResolution_ = r;
  measured_ = false;
}

void Canvas::SetMatchWidthOrHeight(float m) {
  m = std::isfinite(m) ? std::clamp(m, 0.0f, 1.0f) : 0.0f;
  if (m == match_) return;
  match_ = m;
  measured_ = false;
}

Canvas* Canvas::Of(const SceneObject& object) { return object.GetComponentInParent<Canvas>(); }

bool Canvas::isRoot() const {
  const SceneObject* p = object().parent();
  return !p || !Of(*p);
}

RectTransform& Canvas::rectTransform() { return RectTransform::Ensure(object()); }

Vec2 Canvas::ScreenToCanvas(Vec2 s) const { return {s.x / scale_, (screen_.y - s.y) / scale_}; }

Vec2 Canvas::CanvasToScreen(Vec2 c) const { return {c.x * scale_, screen_.y - c.y * scale_}; }

void Canvas::Refresh() {
  if (!isRoot()) {
    // A nested canvas maps like the canvas it sits on.
    if (const Canvas* root = Of(*object().parent())) {
      // Copies what the nearest canvas above last computed, without refreshing it.
      screen_ = root->screen_;
      scale_ = root->scale_;
      size_ = root->size_;
    }
    return;
  }
  const ScreenSize s = world().platform().screen;
  const Vec2 screen =
      s.empty() ? referenceResolution_ : Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
  if (measured_ && screen == screen_) return;
  measured_ = true;
  screen_ = screen;
  const float logW = std::log2(screen.x / referenceResolution_.x);
  const float logH = std::log2(screen.y / referenceResolution_.y);
  // With reference 1080x1920 and a 2160x1920 screen, logW is 1 and logH is 0: match 0 gives scale
  // 2 and size 1080x960, match 0.5 gives about 1.41.
  scale_ = std::exp2(logW + (logH - logW) * match_);
  size_ = {screen.x / scale_, screen.y / scale_};
  Apply();
}

void Canvas::Apply() {
  RectTransform& rt = rectTransform();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetPivot({0.5f, 0.5f});
  rt.SetSizeDelta(size_);
  rt.SetAnchoredPosition(size_ * 0.5f);
  Transform& t = transform();
  t.SetLocalRotation(0);
  t.SetLocalScale({1, 1, 1});
}

void Canvas::ResolveLayout() {
  UiContext& ui = UiContext::Of(world());
  if (resolvedEpoch_ == ui.layoutEpoch()) return;
  ResolveTree(object());
  // Read again after the walk, so epoch changes made while resolving do not trigger another walk.
  resolvedEpoch_ = ui.layoutEpoch();
}

void Canvas::OnCreate() {
  rectTransform();
  Refresh();
}

void Canvas::OnEnable() { EventSystem::Of(world()).AddCanvas(*this); }

void Canvas::OnDisable() {
  if (EventSystem* es = world().FindSystem<EventSystem>()) es->RemoveCanvas(*this);
}

}  // namespace engine::ui
