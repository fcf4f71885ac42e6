/*
 * Turns an effect into a clip path and plays it as a one-shot through the current World's audio
 * system, subject to the profile's sound switch. ClickSound sends widget clicks through the same
 * PlaySoundEffect, so that switch governs them too. RegisterFxTypes registers it under the name
 * templates use.
 */
#include "orvane/fx/sound_effects.h"

#include "engine/audio/audio.h"
#include "engine/scene/types.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "orvane/data/user_manager.h"

namespace Orvane {

std::string_view SoundEffectClip(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::Button: return "Audio/Sfx/button";
    case SoundEffect::Gold: return "Audio/Sfx/gold";
    case SoundEffect::BossCue: return "Audio/Sfx/boss_cue";
    case SoundEffect::BossAttack: return "Audio/Sfx/boss_attack";
    case SoundEffect::Death: return "Audio/Sfx/death";
    case SoundEffect::Revive: return "Audio/Sfx/revive";
    case SoundEffect::Win: return "Audio/Sfx/win";
    case SoundEffect::Hold: return "Audio/Sfx/hold";
    case SoundEffect::Release: return "Audio/Sfx/release";
    case SoundEffect::Locked: return "Audio/Sfx/locked";
  }
  // Reached only by a value outside the enumerators, which all have a case above; the view is then
  // empty.
  return {};
}

void PlaySoundEffect(SoundEffect effect) {
  // The switch is the loaded profile's; before a profile is loaded nothing plays (and none is
  // loaded for it).
  engine::World* world = engine::World::Current();
  UserManager* user = UserManager::Existing();
  if (!world || !user || !user->SoundValue()) return;
  world->System<engine::Audio>().PlayOneShot(SoundEffectClip(effect));
}

void ClickSound::OnPointerClick(const engine::PointerEventData&) {
  const engine::ui::Selectable* widget = GetComponent<engine::ui::Selectable>();
  // An object without a Selectable makes no sound.
  if (widget && widget->IsInteractable()) PlaySoundEffect(SoundEffect::Button);
}

void RegisterFxTypes(engine::ComponentTypes& types) { types.Register<ClickSound>("ClickSound"); }

}  // namespace Orvane
