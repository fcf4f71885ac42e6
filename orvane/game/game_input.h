#pragma once
// GameInput: the game screen's touch surface. While a run is started, a finger down holds the
// run and a finger up lets it move; each posts IS_GAME_PAUSH with RoleState::Normal.
#include "engine/object.h"
#include "engine/pointer.h"

namespace Orvane {

class GameInput : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
 public:
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
};

}  // namespace Orvane
