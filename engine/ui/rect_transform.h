#pragma once
// RectTransform: the layout of a UI element, a rectangle placed in its parent's rectangle by
// anchors, pivot, anchored position and size delta. Every UI element under the Canvas has one.
//
//   auto& rt = object.AddComponent<engine::ui::RectTransform>(); rt.SetAnchors({0, 0}, {1, 1}); rt.SetSizeDelta({-40,
//   -40});
//
// Layout, in the parent's rectangle P (its own local space, see rect()):
//   anchor box       A = P.min + P.size * anchorMin  ..  P.min + P.size * anchorMax
//   size             = A.size + sizeDelta          (equal anchors: sizeDelta is the size)
//   pivot point      = A.min + A.size * pivot + anchoredPosition, in the parent's local space;
//                      this is the object's Transform local position (x, y; z is left alone).
//   rect()           = the rectangle in the element's own local space, whose origin is the pivot.
// An object whose parent has no RectTransform is laid out in an empty rectangle at the
// parent's origin. Rotation and scale are the Transform's, as for any object.
//
// The Transform's local position is where the element really is: moving the Transform directly
// moves the anchored position with it, and a change of the parent's size keeps the anchored
// position (the element stays put relative to its anchors). Before its first layout an element
// whose anchored position was never set takes it from the Transform's local x and y (a
// template's "position"). The Transform is placed when the rectangle resolves: read a UI
// element's place through this component (rect(), worldCorners()), which resolves first; the
// event system resolves every rectangle marked dirty during the frame before it is drawn.
//
// Lazy layout: setting anchors, pivot or size delta, re-parenting, or a parent's rectangle
// changing marks the rectangle and every rectangle below it dirty; a rectangle is recomputed
// (parent first) only when it is next read while dirty. Reading a clean rectangle is a flag test,
// so a frame in which nothing moved recomputes nothing (UiContext::rectResolves counts the work).
// Setting the anchored position moves the element without any relayout.
//
// World space of the UI is canvas units (see canvas.h): origin at the canvas's bottom-left
// corner, y up.
#include <array>

#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's offset from the anchor reference point (see the layout above).
  Vec2 anchoredPosition() const;

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  /// Sets the size along one axis, keeping the anchors (sizeDelta absorbs the difference).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The resolved rectangle in this element's local space (origin at the pivot): x, y are
  /// -pivot * size. Default (unauthored): anchors and pivot at the centre, size 100 x 100.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  /// The four corners in world space (canvas units): bottom-left, top-left, top-right,
  /// bottom-right.
  std::array<Vec3, 4> worldCorners() const;
  /// The axis-aligned bounds of the world corners: the rectangle to draw, in canvas units.
  Rect worldRect() const;
  /// Whether the world point (canvas units) lies in the rectangle (rotation and scale included).
  bool ContainsWorldPoint(Vec2 world) const;

  /// True while the rectangle waits to be recomputed.
  bool dirty() const { return dirty_; }

  /// The RectTransform of `object`, or nullptr.
  static RectTransform* Of(const SceneObject& object) { return object.GetComponent<RectTransform>(); }
  /// The RectTransform of `object`, added when it has none.
  static RectTransform& Ensure(SceneObject& object);

 protected:
  void OnCreate() override { MarkDirty(); }
  void OnTransformParentChanged() override { MarkDirty(); }

 private:
  void MarkDirty();
  void Resolve() const;
  void EnsureResolved() const {
    if (dirty_) Resolve();
  }

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  bool announced_ = false;  // the World's layout epoch has seen this rectangle dirty

  // Mutable: reading resolves, and folds direct moves of the Transform into the position.
  void SyncFromTransform() const;
  mutable Vec2 anchored_{};
  mutable bool anchoredKnown_ = false;  // set, or taken from the Transform at the first resolve
  mutable bool dirty_ = true;
  mutable bool resolvedOnce_ = false;
  mutable Rect rect_{};
  mutable Vec2 anchorRef_{};  // anchor reference point in the parent's local space
  mutable Vec2 written_{};    // the local x, y this component last gave the Transform
};

}  // namespace engine::ui
