#include "orvane/game/game_input.h"

#include "engine/ui/event_system.h"
#include "orvane/core/event_bus.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

void Touch(bool moving) {
  if (!GameManager::isStart) return;
  // A soft sound when the run stops and when it goes on (not for a second finger on a held run).
  if (GameManager::isMove != moving) PlaySoundEffect(moving ? SoundEffect::Release : SoundEffect::Hold);
  GameManager::isMove = moving;
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
}

}  // namespace

void GameInput::OnPointerDown(const engine::PointerEventData&) { Touch(false); }
void GameInput::OnPointerUp(const engine::PointerEventData&) { Touch(true); }

void GameInput::OnEnable() { engine::ui::EventSystem::Of(world()).AddFallback(*this); }

void GameInput::OnDisable() {
  if (auto* events = world().FindSystem<engine::ui::EventSystem>()) events->RemoveFallback(*this);
}

}  // namespace Orvane
