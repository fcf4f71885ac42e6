#pragma once
// AudioManager: the one piece of background music, played through the AudioSource on the
// active scene object "MusicRoot" and paused while the profile's music switch is off. The clip
// is the audio resource "bgm", loaded the first time the music plays and kept on the source.
//
// Without "MusicRoot" (or without an AudioSource on it) the music does nothing and says so once
// on the error log, until the object is found again.
#include <functional>

#include "engine/scene/cached.h"
#include "engine/time/routine.h"
#include "orvane/core/singleton.h"

namespace engine {
class AudioSource;
}

namespace Orvane {

class AudioManager : public MonoSingleton<AudioManager> {
 public:
  /// The active object "MusicRoot", found on first use and cached; looked up again once destroyed.
  engine::SceneObject* MusicRoot();
  /// The AudioSource on MusicRoot(), cached likewise.
  engine::AudioSource* MusicSource();

  /// Applies the profile's music switch; with a callback, calls it once after the length of the
  /// source's clip in game seconds (at the next routine phase when the source has no clip).
  void PlayBGM(std::function<void()> callback = {});
  /// Music on: plays (loading "bgm" the first time) unless already playing. Off: pauses a
  /// playing source; leaves a silent one alone.
  void Music_PlayOrStor(bool isPlay);
  /// Waits `time` game seconds, then calls `callBack` once.
  engine::Routine AudioCallback(float time, std::function<void()> callBack);

 private:
  engine::Cached<engine::SceneObject> _MusicRoot;
  engine::Cached<engine::AudioSource> _MusicSource;  // on _MusicRoot: goes with it
  bool reportedNoSource = false;  // the missing source was logged; cleared once it is found
};

}  // namespace Orvane
