#pragma once
// ScrollRect: a scroll view. The player drags its content rectangle inside the viewport; on
// release the content glides on (inertia) and, when pulled past its edge, springs back
// (elastic). Drags reach it from anywhere below it, buttons included: once the pointer moves past
// the event system's drag threshold the drag goes to the scroll view and the pressed button gets
// no click.
//
//   {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport", "horizontal": false}
//
// Geometry: the content's bounds are taken in the viewport's local space (a content smaller
// than the viewport counts as viewport-sized, aligned by its pivot). Elastic: while dragging,
// the overshoot past an edge grows ever more slowly (rubber band); after release it returns
// to the edge with a critically damped spring of time elasticity seconds. Clamped: the content
// never passes an edge. Inertia: the release velocity decays by decelerationRate per second and
// stops below 1 unit/s (clamped, also at the edge it reaches). Velocity and springs run on real (unscaled) frame time,
// in OnUpdate.
//
// Value-changed: onValueChanged gets normalizedPosition() on every move of the content or change
// of the bounds — at once for drags and SetNormalizedPosition, at the next frame's update for a
// content rectangle moved or resized by code. normalizedPosition: x 0 = left edge shown, 1 =
// right; y 0 = bottom edge shown, 1 = top.
#include <string>

#include "engine/input/pointer.h"
#include "engine/scene/handle.h"
#include "engine/scene/types.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };
inline constexpr EnumName<MovementType> kMovementTypeNames[] = {{MovementType::Unrestricted, "unrestricted"},
                                                                {MovementType::Elastic, "elastic"},
                                                                {MovementType::Clamped, "clamped"}};

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
 public:
  ScrollRect() : onValueChanged(this, "onValueChanged listener") {}

  UiEvent<Vec2> onValueChanged;

  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds of the spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second

  /// The content rectangle (authored "content", a path below the scroll view), or nullptr.
  RectTransform* content() const;
  void SetContent(RectTransform* content);
  void SetContentPath(const std::string& path) { contentPath_ = path; }
  /// The viewport (authored "viewport", a path below the scroll view); default its own rectangle.
  RectTransform* viewport() const;
  void SetViewportPath(const std::string& path) { viewportPath_ = path; }

  Vec2 velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);

  void OnInitializePotentialDrag(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

 protected:
  void OnUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Rect view, content;
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };
  Bounds ComputeBounds() const;
  Vec2 Offset(const Bounds& b, Vec2 delta) const;
  bool ScreenToView(Vec2 screen, Vec2& local) const;
  void SetContentPosition(Vec2 p);
  void NotifyIfMoved();

  std::string contentPath_, viewportPath_;
  mutable Ref<RectTransform> content_;
  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 pointerStart_{}, contentStart_{};
  bool hasPrev_ = false;
  Vec2 prevPosition_{};
  Bounds prevBounds_{};
  Vec2 lastUpdatePosition_{};
};

}  // namespace engine::ui
