/*
 * Runs a click's authored calls, then its code listeners, while interactable.
 */
#include "engine/ui/button.h"

namespace engine::ui {

void Button::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  if (calls_) calls_->Invoke(object());
  onClick.Invoke();
}

}  // namespace engine::ui
