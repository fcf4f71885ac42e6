#pragma once
// Sound: clips from the resource store, an output device behind a seam, and the AudioSource
// component that plays one clip.
//
//   auto clip = world.System<engine::Audio>().LoadClip("Audio/bgm");   // .ogg, .wav or .mp3
//   source.SetClip(clip); source.Play(); ... source.Pause(); source.IsPlaying();
//
// The World plays through an AudioDevice held by the Audio system: the silent device by default
// (headless runs and tests), a real backend once a front end installs one. The silent device
// keeps the same state a real one would: a voice plays for its clip's length on real (unscaled)
// time and then stops, unless it loops.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/internal/string_map.h"
#include "engine/scene/world.h"

namespace engine {

/// A loaded sound. The name starts as the file's base name; the game may rename it.
struct AudioClip {
  std::string name;
  double length = 0;  // seconds
  std::filesystem::path file;
};

/// Length in seconds of a sound file held in memory, from its headers; nullopt when the data is
/// not that format or is too damaged to tell. Never reads outside `data`. A file cut short
/// counts the sound that is actually there.
std::optional<double> WavLength(std::span<const std::uint8_t> data);
/// Ogg Vorbis or Ogg Opus: the last granule position of the first stream over its sample rate.
std::optional<double> OggLength(std::span<const std::uint8_t> data);
/// MPEG audio (layers I-III, any version): the sum of its frames; a leading ID3v2 tag is skipped.
std::optional<double> Mp3Length(std::span<const std::uint8_t> data);

using VoiceId = std::uint32_t;  // 0: no voice

/// The sound output seam. Voices are one playback each of one clip.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Opens a clip file and reads its length; nullptr when it cannot be used (the reason logged).
  virtual std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file) = 0;
  /// Starts a voice at `from` seconds into the clip.
  virtual VoiceId Play(const AudioClip& clip, bool loop, float volume, double from) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  /// True while the voice exists (playing or paused); false once it ended or was stopped.
  virtual bool Exists(VoiceId voice) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  /// Seconds into the clip; 0 for a voice that does not exist.
  virtual double Position(VoiceId voice) const = 0;
  /// Called once per frame with the real time that passed.
  virtual void Update(float unscaledSeconds) = 0;
  /// The application went to the background (a minimised window) or came back: while suspended
  /// every voice holds still where it is, keeping its own paused state for when it resumes. A
  /// device whose voices only advance in Update needs nothing here.
  virtual void SetSuspended(bool /*suspended*/) {}
};

/// Plays nothing; tracks each voice's position on the time it is given.
class SilentAudioDevice : public AudioDevice {
 public:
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

 private:
  struct Voice {
    double length;
    double position;
    bool loop;
    bool paused = false;
    float volume;
  };
  struct Playing {
    VoiceId id;
    Voice voice;
  };
  Voice* Find(VoiceId v);
  const Voice* Find(VoiceId v) const;
  // A few voices at a time: a list, searched from the start, whose room is kept (a map's node
  // per voice would allocate at every sound effect).
  std::vector<Playing> voices_;
  VoiceId next_ = 1;
};

/// Reads a clip file's length by its extension (.wav, .ogg, .mp3); the reason when it cannot.
std::optional<double> ReadClipLength(const std::filesystem::path& file, std::string* problem = nullptr);
/// A clip for `file`, named after it, with its length; nullptr (the reason logged) when it
/// cannot be used. What every device's LoadClip starts from.
std::shared_ptr<AudioClip> ReadClip(const std::filesystem::path& file);

/// The World's sound (world.System<Audio>()): owns the device, advances it every frame, and
/// loads clips.
class Audio : public WorldSystem {
 public:
  static constexpr int kOrder = 20;
  static constexpr const char* kExtensions[] = {".ogg", ".wav", ".mp3"};  // tried in this order

  explicit Audio(World& world);
  ~Audio() override;

  AudioDevice& device() { return *device_; }
  /// Replaces the device (a real backend); voices of the old one are gone.
  void SetDevice(std::unique_ptr<AudioDevice> device);

  /// The clip at resource path `path` (e.g. "Audio/bgm"); the same clip while anyone holds it.
  /// nullptr when no such file exists or it cannot be used.
  std::shared_ptr<AudioClip> LoadClip(std::string_view path);

  /// Plays the clip at `path` once, on a voice of its own (short effects: a click, a chime).
  /// The clip stays loaded for the next time. A missing clip plays nothing and is reported once.
  VoiceId PlayOneShot(std::string_view path, float volume = 1);

  void Late(float dt) override;

 private:
  World& world_;
  std::unique_ptr<AudioDevice> device_;
  std::unordered_map<std::string, std::weak_ptr<AudioClip>> clips_;
  StringMap<std::shared_ptr<AudioClip>> oneShots_;  // nullptr: missing, reported
};

/// Plays one clip on its object. Authored: "clip" (name under "Audio/"), "loop", "volume",
/// "playOnAwake". Stops when its object is deactivated or destroyed.
class AudioSource : public Component {
 public:
  bool loop = false;
  bool playOnAwake = false;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// Assigning another clip stops the current one.
  void SetClip(std::shared_ptr<AudioClip> clip);
  /// Authored clip by name, loaded from "Audio/<name>" when the source is created.
  void SetClipName(const std::string& name);
  /// Length of the clip in seconds; 0 without one.
  double clipLength() const { return clip_ ? clip_->length : 0; }

  /// Plays the clip: resumes a paused source, else starts from the beginning (a playing source
  /// starts over). Needs a clip and an active, enabled source.
  void Play();
  void Pause();
  void Stop();
  /// Playing and not paused.
  bool IsPlaying() const;
  bool isPaused() const;
  /// Seconds into the clip.
  double time() const;

  float volume() const { return volume_; }
  void SetVolume(float volume);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioDevice* Device() const;

  std::shared_ptr<AudioClip> clip_;
  std::string clipName_;
  float volume_ = 1;
  VoiceId voice_ = 0;
};

}  // namespace engine
