#pragma once
// The sound output through SDL2_mixer: each voice is one mixer channel playing one clip.
//
//   std::string why;
//   if (auto device = engine::sdl::MixerAudioDevice::Open(&why))
//   world.System<engine::Audio>().SetDevice(std::move(device)); else engine::LogWarning("No sound: " + why);
//
// Clips are decoded whole when first played (WAV, Ogg Vorbis, MP3); a voice's position counts
// the real time it has played, as the silent device does. A voice started part-way into a
// looping clip loops that remaining part.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;

namespace engine::sdl {

class MixerAudioDevice final : public AudioDevice {
 public:
  static constexpr int kChannels = 16;

  /// Opens the default audio output; nullptr and `error` set when there is none.
  static std::unique_ptr<MixerAudioDevice> Open(std::string* error);
  ~MixerAudioDevice() override;

  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file) override;
  VoiceId Play(const AudioClip& clip, bool loop, float volume, double from) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool Exists(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  void Update(float unscaledSeconds) override;
  void SetSuspended(bool suspended) override;
  bool suspended() const { return suspended_; }

 private:
  MixerAudioDevice() = default;
  struct Voice {
    int channel;
    double length, position;
    bool loop, paused = false;
    Mix_Chunk* part = nullptr;  // a voice started part-way plays this view of the clip
  };
  Mix_Chunk* Chunk(const std::filesystem::path& file);
  const Voice* Live(VoiceId id) const;
  void Release(Voice& v);

  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr: not decodable
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<VoiceId> owner_ = std::vector<VoiceId>(kChannels, 0);  // voice on each channel
  VoiceId next_ = 1;
  bool suspended_ = false;
};

}  // namespace engine::sdl
