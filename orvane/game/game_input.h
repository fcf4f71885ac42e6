#pragma once
// GameInput: the game screen's touch surface. While a run is started, a finger down holds the
// run and a finger up lets it move; each posts IS_GAME_PAUSH with RoleState::Normal, and each
// that changes the run's state plays its soft sound (SoundEffect::Hold, Release; behind the
// sound switch). While the game is paused it hears nothing (GameManager's pause).
//
// It receives the pointers that no UI element takes: while enabled it is a fallback handler of
// the World's UI event system (engine/ui/event_system.h), so a touch reaches it through the
// same pointer queue as every click, and a touch on a button never reaches it.
#include "engine/input/pointer.h"
#include "engine/scene/object.h"

namespace Orvane {

class GameInput : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Orvane
