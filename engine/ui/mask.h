#pragma once
// Mask: clips everything below its object to its rectangle, for drawing and for pointers (a
// point outside the mask hits nothing below it). The mask's own Graphic is drawn unless
// showMaskGraphic is off, and is hit by pointers like any graphic either way.
//
//   {"type": "Image", "color": "#00000005"}, {"type": "Mask"}
//
// Drawing: clip an object's drawing to ClipRectOf(object) (canvas units), the intersection of
// the clip rectangles of every enabled mask above it; VisitInDrawOrder (draw_order.h) hands the
// same rectangle to its visitor.
#include <optional>

#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace engine::ui {

class Mask : public Component {
 public:
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool on) { showMaskGraphic_ = on; }
  /// Whether it clips: active and enabled, with a RectTransform on its object.
  bool clips() const;
  /// The clip rectangle in canvas units: the world bounds of its object's rectangle.
  Rect clipRect() const;

 private:
  bool showMaskGraphic_ = true;
};

/// The rectangle `object`'s drawing is clipped to, or nullopt when no mask above it clips.
std::optional<Rect> ClipRectOf(const SceneObject& object);

}  // namespace engine::ui
