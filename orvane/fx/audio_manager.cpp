#include "orvane/fx/audio_manager.h"

#include <memory>
#include <utility>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/user_manager.h"

namespace Orvane {

engine::SceneObject* AudioManager::MusicRoot() {
  if (engine::SceneObject* cached = _MusicRoot.get(); cached && !cached->destroyPending()) return cached;
  _MusicRoot.reset();
  _MusicSource.reset();
  engine::SceneObject* found = world().Find("MusicRoot");
  if (found) _MusicRoot = found->ref();
  return found;
}

engine::AudioSource* AudioManager::MusicSource() {
  engine::SceneObject* root = MusicRoot();
  if (engine::AudioSource* cached = _MusicSource.get(); cached && root && !cached->destroyPending()) return cached;
  _MusicSource.reset();
  engine::AudioSource* found = root ? root->GetComponent<engine::AudioSource>() : nullptr;
  if (found) {
    _MusicSource = found->refAs<engine::AudioSource>();
    reportedNoSource = false;
  } else if (!reportedNoSource) {
    engine::LogError(root ? "AudioManager: \"MusicRoot\" has no AudioSource; no music"
                          : "AudioManager: no active scene object \"MusicRoot\"; no music");
    reportedNoSource = true;
  }
  return found;
}

void AudioManager::PlayBGM(std::function<void()> callback) {
  Music_PlayOrStor(UserManager::Instance().MusicValue());
  if (!callback) return;
  engine::AudioSource* source = MusicSource();
  if (!source) return;
  StartRoutine(AudioCallback(static_cast<float>(source->clipLength()), std::move(callback)));
}

void AudioManager::Music_PlayOrStor(bool isPlay) {
  engine::AudioSource* source = MusicSource();
  if (!source) return;
  if (isPlay) {
    if (source->IsPlaying()) return;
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
  if (callBack) callBack();
}

}  // namespace Orvane
