#pragma once
// For play fields without the main screen (look and replay fixtures): what the main screen's
// start button does, straight on the game. Scenes with the main screen press the button itself.
#include "orvane/core/event_bus.h"
#include "orvane/fx/effect_manager.h"
#include "orvane/game/game_manager.h"

namespace Orvane {

/// A run of the current level prepared, not moving.
inline void PrepareRun() { GameManager::Instance().GameStart(); }

/// The run starts moving, as after the start button.
inline void StartRun() {
  GameManager::SetIsStart(true);
  GameManager::SetIsMove(true);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  EffectManager::Instance().SetRain2DIntensity(0.13f, 0.5f);
}

}  // namespace Orvane
