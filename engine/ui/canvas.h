#pragma once
// Canvas: the root of a UI tree (the scene object tagged "Canvas" carries one). It is laid out
// at a reference resolution, scaled to the screen the backend reports.
//
//   {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}]}
//
// Spaces:
//   screen pixels   what the backend reports (World::platform().screen) and what pointer events
//                   carry: origin top left, y down. Headless (no screen): the reference size.
//   canvas units    the UI's world space: origin at the canvas's bottom-left corner, y up; the
//                   canvas spans (0, 0) .. size(). Every RectTransform's world corners are here.
// scaleFactor() screen pixels make one canvas unit. The scale follows the screen like this:
// s = 2^lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), matchWidthOrHeight), so with the
// default match 0 the canvas is always reference-width (1080) wide and as tall as the screen's
// shape makes it; with match 1 it is reference-height (1920) tall.
//
// A root canvas drives its own RectTransform (anchors and pivot, size = size(), placed so its
// bottom-left corner is at canvas (0, 0)) and its Transform (no rotation, scale 1). A canvas
// below another canvas is laid out like any element and takes its parent canvas's mapping.
//
// Drawing: canvases draw over the world, lower sortingOrder first (equal orders in the order
// they were enabled); inside one, objects draw in tree order (a parent before its children,
// siblings first to last). VisitInDrawOrder (draw_order.h) walks that order with the clip
// rectangles of the masks.
#include "engine/base/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  static constexpr Vec2 kDefaultReferenceResolution{1080, 1920};

  /// The scaling settings take effect at the next Refresh (the next UI phase, or a direct call).
  Vec2 referenceResolution() const { return referenceResolution_; }
  /// Both sides above 0, else ignored.
  void SetReferenceResolution(Vec2 r);
  float matchWidthOrHeight() const { return match_; }
  /// 0 matches the width, 1 the height; clamped to [0, 1].
  void SetMatchWidthOrHeight(float m);
  int sortingOrder = 0;

  /// Size of the canvas in canvas units (reference-based, see above).
  Vec2 size() const { return size_; }
  /// Screen pixels per canvas unit.
  float scaleFactor() const { return scale_; }
  /// The screen size this canvas is laid out for, pixels.
  Vec2 screenSize() const { return screen_; }

  /// Screen pixels (top-left origin, y down) to canvas units (bottom-left origin, y up) and back.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;

  /// Reads the screen size again and, when it changed, rescales. Runs for every enabled canvas
  /// at the start of each frame's UI phase; call it after changing the screen outside a frame.
  void Refresh();
  /// Resolves every dirty rectangle below this canvas now (reading any rectangle does the same
  /// lazily). When nothing changed since the last call anywhere in the World, it returns at once.
  void ResolveLayout();

  RectTransform& rectTransform();
  /// The root canvas: no canvas above it.
  bool isRoot() const;

  /// The canvas `object` is drawn on: the nearest Canvas on it or an ancestor; nullptr if none.
  static Canvas* Of(const SceneObject& object);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();

  Vec2 referenceResolution_ = kDefaultReferenceResolution;
  float match_ = 0;
  Vec2 screen_ = kDefaultReferenceResolution;
  Vec2 size_ = kDefaultReferenceResolution;
  float scale_ = 1;
  bool measured_ = false;
  std::uint64_t resolvedEpoch_ = ~std::uint64_t{0};
};

}  // namespace engine::ui
