/*
 * Drives the background music through one AudioSource, found by way of two chained cached lookups
 * and then acted on according to its present state. PlayBGM hands the profile's music switch to
 * Music_PlayOrStor, then may start a routine that waits out the clip's length. With no source,
 * both return early.
 */
#include "orvane/fx/audio_manager.h"

#include <memory>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/user_manager.h"

namespace Orvane {

engine::SceneObject* AudioManager::MusicRoot() {
  return _MusicRoot.Get([&] { return world().Find("MusicRoot"); });
}

engine::AudioSource* AudioManager::MusicSource() {
  return _MusicSource.Get([&]() -> engine::AudioSource* {
    engine::SceneObject* root = MusicRoot();
    engine::AudioSource* found = root ? root->GetComponent<engine::AudioSource>() : nullptr;
    if (found) {
      reportedNoSource = false;
    } else if (!reportedNoSource) {
      engine::LogError(root ? "AudioManager: \"MusicRoot\" has no AudioSource; no music"
                            : "AudioManager: no active scene object \"MusicRoot\"; no music");
      reportedNoSource = true;
    }
    return found;
  });
}

void AudioManager::PlayBGM(std::function<void()> callback) {
  Music_PlayOrStor(UserManager::Instance().MusicValue());
  if (!callback) return;
  engine::AudioSource* source = MusicSource();
  // Without a source the callback is dropped and never runs; with one it is scheduled even when
  // the music switch is off.
  if (!source) return;
  StartRoutine(AudioCallback(static_cast<float>(source->clipLength()), std::move(callback)));
}

void AudioManager::Music_PlayOrStor(bool isPlay) {
  engine::AudioSource* source = MusicSource();
  if (!source) return;
  if (isPlay) {
    if (source->IsPlaying()) return;
    // A source that already holds a clip, such as one paused earlier, plays again without another
    // load.
    if (source->clip()) {
      source->Play();
      return;
    }
    ResManager::Instance().LoadAudioClip("bgm", [source](const std::shared_ptr<engine::AudioClip>& clip) {
      source->SetClip(clip);
      source->Play();
    });
    return;
  }
  if (source->IsPlaying() && source->clip()) source->Pause();
}

engine::Routine AudioManager::AudioCallback(float time, std::function<void()> callBack) {
  co_await engine::WaitSeconds{time};
  // An empty std::function throws when called, hence the test.
  if (callBack) callBack();
}

}  // namespace Orvane
