#pragma once
// Selectable: the base of the widgets a player presses (Button, Toggle, Slider, InputField). It
// carries the interactable flag and the press look. A non-interactable widget still takes the
// pointer (a down on it goes no further up the tree) but does nothing; a widget whose component
// is disabled takes nothing, and the pointer bubbles past it.
//
//   button.SetInteractable(false);  // shown in its disabled look, ignores presses
//
// Drawing: visualState() is Normal, Pressed (a pointer is down on it) or Disabled (not
// interactable); tint() is the authored colour of that state, which the Graphic on the same
// object multiplies into its drawColor().
#include "engine/base/math.h"
#include "engine/input/pointer.h"
#include "engine/scene/object.h"

namespace engine::ui {

enum class SelectionState { Normal, Pressed, Disabled };

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  /// Interactable, and the component active and enabled.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

  /// The look to draw. A disabled component shows Normal (it draws as a plain graphic).
  SelectionState visualState() const;
  Color tint() const;
  bool pressed() const { return pressed_; }

  // The state colours (authored "normalColor", "pressedColor", "disabledColor").
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
