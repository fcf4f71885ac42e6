/*
 * Reduces two flags and the component's active state to one look: the pointer and interactability
 * calls write the flags, and visualState() ranks them for tint().
 */
#include "engine/ui/selectable.h"

namespace engine::ui {

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  // Drops a press in progress, so the widget does not come back pressed when it is made
  // interactable again.
  if (!on) pressed_ = false;
}

SelectionState Selectable::visualState() const {
  if (!isActiveAndEnabled()) return SelectionState::Normal;
  if (!interactable_) return SelectionState::Disabled;
  return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

Color Selectable::tint() const {
  switch (visualState()) {
    case SelectionState::Pressed: return pressedColor;
    case SelectionState::Disabled: return disabledColor;
    case SelectionState::Normal: break;
  }
  return normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) { pressed_ = false; }

}  // namespace engine::ui
