#pragma once
// Slider: a value in [minValue, maxValue], shown by a fill and a handle; a pointer down or drag
// on it sets the value under the pointer while it is interactable (a non-interactable slider is
// a progress bar).
//
//   progress.SetValue(0.5f);  progress.onValueChanged.AddListener([](float v) { Show(v); });
//
// The value is always clamped to the range (min and max may be given either way round) and
// rounded when wholeNumbers is set; a value that is not a finite number is ignored. onValueChanged
// runs on every change of the value, by the player or by code (SetValueWithoutNotify is silent),
// also when a range change moves it; never when it stays the same.
//
// Drawing: the slider drives the RectTransforms at fillRect() (authored "fillRect", a path below
// the slider) and handleRect() ("handleRect"): the fill spans its parent from the start edge to
// normalizedValue() along the direction, the handle's anchors sit at normalizedValue(); the
// renderer just draws their Images. Author the fill with sizeDelta (0, 0) so it is exactly that span.
#include <optional>
#include <string>

#include "engine/input/pointer.h"
#include "engine/scene/types.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr EnumName<SliderDirection> kSliderDirectionNames[] = {{SliderDirection::LeftToRight, "leftToRight"},
                                                                      {SliderDirection::RightToLeft, "rightToLeft"},
                                                                      {SliderDirection::BottomToTop, "bottomToTop"},
                                                                      {SliderDirection::TopToBottom, "topToBottom"}};

class Slider : public Selectable, public DragHandler {
 public:
  Slider() : onValueChanged(this, "onValueChanged listener") {}

  UiEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  /// Where the value lies in the range, 0 at minValue, 1 at maxValue (0 for an empty range).
  float normalizedValue() const;
  bool wholeNumbers() const { return wholeNumbers_; }
  SliderDirection direction() const { return direction_; }

  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  void SetNormalizedValue(float n);
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  void SetDirection(SliderDirection d);

  void SetFillPath(std::string path);
  void SetHandlePath(std::string path);
  RectTransform* fillRect() const;
  RectTransform* handleRect() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  /// After a range change: the value moved into the range, reported when it changed.
  void Reclamp();
  void SetFromPointer(Vec2 screen);
  void UpdateVisuals();

  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  std::string fillPath_, handlePath_;
};

}  // namespace engine::ui
