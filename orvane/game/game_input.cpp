#include "orvane/game/game_input.h"

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "orvane/core/event_bus.h"
#include "orvane/fx/sound_effects.h"
#include "orvane/game/game_manager.h"

namespace Orvane {
namespace {

void Touch(const engine::Component& surface, bool moving) {
  if (!GameManager::isStart || GameManager::IsPaused()) return;
  // The host lifts the fingers it held when it asks for a pause (the window lost its focus or
  // went away): those lifts are not the player's, and the run stays as the pause finds it.
  if (surface.world().input().GetKeyDown(engine::Key::Pause) && GameManager::CanPause()) return;
  // A soft sound when the run stops and when it goes on (not for a second finger on a held run).
  if (GameManager::isMove != moving) PlaySoundEffect(moving ? SoundEffect::Release : SoundEffect::Hold);
  GameManager::isMove = moving;
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
}

}  // namespace

void GameInput::OnPointerDown(const engine::PointerEventData&) { Touch(*this, false); }
void GameInput::OnPointerUp(const engine::PointerEventData&) { Touch(*this, true); }

void GameInput::OnEnable() { engine::ui::EventSystem::Of(world()).AddFallback(*this); }

void GameInput::OnDisable() {
  if (auto* events = world().FindSystem<engine::ui::EventSystem>()) events->RemoveFallback(*this);
}

}  // namespace Orvane
