#pragma once
// Button: runs its click listeners when a pointer goes down and up on it (see event_system.h)
// while it is interactable. Authored calls ("onClick") run before the listeners added by code.
//
//   startBtn.onClick.AddListener([] { StartGame(); });  startBtn.onClick.RemoveAllListeners();
//
// A button needs a hit-tested Graphic on its object or below it to be pressed (usually an
// Image on the same object). Drawing: its Image's drawColor() carries the normal, pressed and
// disabled looks (Selectable::visualState).
#include "engine/input/pointer.h"
#include "engine/ui/persistent_calls.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class Button : public Selectable, public PointerClickHandler {
 public:
  Button() : onClick(this, "onClick listener") {}

  UiEvent<> onClick;
  /// Authored calls, see persistent_calls.h.
  void SetClickCalls(std::shared_ptr<const PersistentCalls> calls) { calls_ = std::move(calls); }

  void OnPointerClick(const PointerEventData& e) override;

 private:
  std::shared_ptr<const PersistentCalls> calls_;  // authored; shared by the template's instances
};

}  // namespace engine::ui
