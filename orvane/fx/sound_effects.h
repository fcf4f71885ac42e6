#pragma once
// The game's short sound effects, played only while the profile's sound switch is on (the
// settings screen's sound toggle); the music has its own switch (AudioManager).
//
//   PlaySoundEffect(SoundEffect::Gold);   // a gold item collected
//
// Each effect is the clip "Audio/Sfx/<name>" of SoundEffectClip; a missing clip stays silent
// and is reported once.
#include <string_view>

namespace Orvane {

enum class SoundEffect { Button, Gold, BossCue, BossAttack, Death, Revive, Win };

/// The resource path of an effect's clip.
std::string_view SoundEffectClip(SoundEffect effect);

/// Plays `effect` once in the current World when the loaded profile's sound switch is on.
void PlaySoundEffect(SoundEffect effect);

}  // namespace Orvane
