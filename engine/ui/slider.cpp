/*
 * Keeps a number within a range and mirrors it in the anchors of a fill and a handle. Pointer
 * input becomes a fraction of the track in SetFromPointer, then a value in SetNormalizedValue, and
 * ends in Set, as values from code do. Changes to the range or to rounding go through Reclamp
 * instead. Both routes update the visuals before they notify listeners.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // std::clamp needs its bounds in order, so a range given as 10 to 0 is sorted first.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  return wholeNumbers_ ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0;
  // Also works for a reversed range: from 10 to 0, the value 2 gives -8 / -10 = 0.8.
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) return;
  v = Clamp(v);
  // Compared after clamping and rounding, so a drag that stays on the same whole number stays
  // silent.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetNormalizedValue(float n) {
  if (!std::isfinite(n)) return;
  SetValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
  if (!std::isfinite(v) || v == min_) return;
  min_ = v;
  Reclamp();
}

void Slider::SetMaxValue(float v) {
  if (!std::isfinite(v) || v == max_) return;
  max_ = v;
  Reclamp();
}

void Slider::SetWholeNumbers(bool on) {
  if (on == wholeNumbers_) return;
  wholeNumbers_ = on;
  Reclamp();
}

void Slider::Reclamp() {
  const float before = value_;
  value_ = Clamp(value_);
  // Needed even when the value stays: 0.5 moves from the middle to a quarter when the maximum goes
  // from 1 to 2.
  UpdateVisuals();
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetFillPath(std::string path) {
  fillPath_ = std::move(path);
  UpdateVisuals();
}

void Slider::SetHandlePath(std::string path) {
  handlePath_ = std::move(path);
  UpdateVisuals();
}

// Searched afresh on each call, so no pointer is held to an object that may go away; nullptr when
// the path is empty or finds no rectangle.
RectTransform* Slider::fillRect() const {
  SceneObject* o = fillPath_.empty() ? nullptr : object().Find(fillPath_);
  return o ? RectTransform::Of(*o) : nullptr;
}

RectTransform* Slider::handleRect() const {
  SceneObject* o = handlePath_.empty() ? nullptr : object().Find(handlePath_);
  return o ? RectTransform::Of(*o) : nullptr;
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  if (RectTransform* fill = fillRect()) {
    // Starts from the whole parent and moves one edge. At 0.3 the fill spans 0..0.3, or 0.7..1
    // when reversed; the other axis stays full.
    Vec2 lo{0, 0}, hi{1, 1};
    float& start = horizontal ? lo.x : lo.y;
    float& end = horizontal ? hi.x : hi.y;
    if (reversed)
      start = 1 - n;
    else
      end = n;
    fill->SetAnchors(lo, hi);
  }
  if (RectTransform* handle = handleRect()) {
    // Equal low and high anchors pin the handle to one point along the direction, while it
    // stretches across the other axis.
    const float at = reversed ? 1 - n : n;
    Vec2 lo{0, 0}, hi{1, 1};
    (horizontal ? lo.x : lo.y) = at;
    (horizontal ? hi.x : hi.y) = at;
    handle->SetAnchors(lo, hi);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  // The track is the parent of the handle (or of the fill), else the slider itself.
  const RectTransform* track = nullptr;
  // The handle's parent is tried first; a parent without a RectTransform passes the choice on to
  // the fill.
  for (const RectTransform* part : {handleRect(), fillRect()})
    if (part && part->object().parent())
      if ((track = RectTransform::Of(*part->object().parent()))) break;
  if (!track) track = RectTransform::Of(object());
  const Canvas* canvas = Canvas::Of(object());
  if (!track || !canvas) return;
  const Vec2 c = canvas->ScreenToCanvas(screen);
  const Vec3 local = track->transform().InverseTransformPoint({c.x, c.y, 0});
  const Rect r = track->rect();
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const float length = horizontal ? r.width : r.height;
  if (length <= 0) return;
  // Subtracting the rectangle's origin makes this independent of the pivot: x -20 on a track from
  // -50 with length 100 gives 0.3, or 0.7 right to left. Points beyond the ends are clamped by
  // SetNormalizedValue.
  float n = horizontal ? (local.x - r.x) / length : (local.y - r.y) / length;
  if (direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base class handles the press first; the value then follows at once, without waiting for a
  // drag.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace engine::ui
