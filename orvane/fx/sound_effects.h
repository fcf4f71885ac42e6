#pragma once
// The game's short sound effects, played only while the profile's sound switch is on (the
// settings screen's sound toggle); the music has its own switch (AudioManager).
//
//   PlaySoundEffect(SoundEffect::Gold);   // a gold item collected
//   PlaySoundEffect(SoundEffect::Hold);   // a finger holds the run (Release: lets it go)
//
// Each effect is the clip "Audio/Sfx/<name>" of SoundEffectClip; a missing clip stays silent
// and is reported once.
#include <string_view>

#include "engine/input/pointer.h"
#include "engine/scene/object.h"

namespace engine {
class ComponentTypes;
}

namespace Orvane {

enum class SoundEffect { Button, Gold, BossCue, BossAttack, Death, Revive, Win, Hold, Release, Locked };

/// The resource path of an effect's clip.
std::string_view SoundEffectClip(SoundEffect effect);

/// Plays `effect` once in the current World when the loaded profile's sound switch is on.
void PlaySoundEffect(SoundEffect effect);

/// The button sound of a widget: put next to a Button or Toggle in a template
/// ({"type": "ClickSound"}). It hears the same clicks the widget does, and stays silent while
/// the widget is not interactable. (It is a click handler of its own, not a listener, so code
/// that clears a button's listeners keeps its sound.)
class ClickSound : public engine::Component, public engine::PointerClickHandler {
 public:
  void OnPointerClick(const engine::PointerEventData& e) override;
};

void RegisterFxTypes(engine::ComponentTypes& types);

}  // namespace Orvane
