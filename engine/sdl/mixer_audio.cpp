/*
 * Plays clips through SDL_mixer, giving callers voice ids in place of channel numbers. Play takes
 * a cached chunk, starts it on a free channel and ties the two together: voices_ maps an id to its
 * channel, owner_ maps a channel back to its id, and both must change together. Update has to run
 * regularly, because it advances positions and drops voices that have played out. Suspension is
 * kept apart from a voice's own pause, so coming back resumes just those that were not paused.
 */
#include "engine/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine::sdl {

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The error text is copied before the shutdown calls, which then undo the earlier steps in
    // reverse.
    if (error) *error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice());
}

// Order matters: channels stop first, then partial chunks go, then the whole chunks whose samples
// they point into, and the mixer closes last.
MixerAudioDevice::~MixerAudioDevice() {
  Mix_HaltChannel(-1);
  for (auto& [id, v] : voices_) Release(v);
  for (auto& [file, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL itself is shut down only if no other subsystem, such as video, is still running.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::shared_ptr<AudioClip> MixerAudioDevice::LoadClip(const std::filesystem::path& file) { return ReadClip(file); }

// A failed load is cached as null, so a bad file is logged once and later plays return quickly.
// Loaded chunks stay until the destructor, so voices can point into them.
Mix_Chunk* MixerAudioDevice::Chunk(const std::filesystem::path& file) {
  const std::string key = file.string();
  if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(key.c_str());
  if (!c) LogError("Cannot play " + key + ": " + Mix_GetError());
  return chunks_[key] = c;
}

void MixerAudioDevice::Release(Voice& v) {
  if (v.part) Mix_FreeChunk(v.part);  // a view: frees the header, not the clip's samples
  v.part = nullptr;
}

// Returns 0 when nothing plays: the file did not load, `from` is past the end, or no channel is
// free.
VoiceId MixerAudioDevice::Play(const AudioClip& clip, bool loop, float volume, double from) {
  Mix_Chunk* whole = Chunk(clip.file);
  if (!whole) return 0;
  Mix_Chunk* part = nullptr;
  if (from > 0 && clip.length > 0) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const Uint32 frame = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    // Counting whole frames keeps the channels aligned. At 44100 Hz, 16-bit stereo, a frame is 4
    // bytes, so from = 0.5 skips 22050 * 4 = 88200 bytes.
    const Uint32 skip = std::min(whole->alen, static_cast<Uint32>(from * freq) * frame);
    if (skip >= whole->alen) return 0;
    part = Mix_QuickLoad_RAW(whole->abuf + skip, whole->alen - skip);
  }
  const int ch = Mix_PlayChannel(-1, part ? part : whole, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) {
    if (part) Mix_FreeChunk(part);
    return 0;
  }
  // A channel taken over ends whatever voice had it.
  if (VoiceId old = owner_[static_cast<std::size_t>(ch)]) {
    // A voice that has played out stays listed until Update, so its channel can be free while the
    // old entry remains. Removing it here stops the old id from controlling the new sound.
    if (auto it = voices_.find(old); it != voices_.end()) {
      Release(it->second);
      voices_.erase(it);
    }
  }
  // A channel keeps its volume from the sound before, so it is set for every play. Volume 0.5
  // becomes 64 of 128.
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  // The voice is not marked paused, so the end of the suspension starts it.
  if (suspended_) Mix_Pause(ch);
  const VoiceId id = next_++;
  // 0 is skipped as an id because it stands for no voice, both in the result and in owner_.
  if (next_ == 0) next_ = 1;
  voices_[id] = Voice{ch, clip.length, std::clamp(from, 0.0, std::max(clip.length, 0.0)), loop, false, part};
  owner_[static_cast<std::size_t>(ch)] = id;
  return id;
}

const MixerAudioDevice::Voice* MixerAudioDevice::Live(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

void MixerAudioDevice::Pause(VoiceId id) {
  if (auto it = voices_.find(id); it != voices_.end()) {
    it->second.paused = true;
    Mix_Pause(it->second.channel);
  }
}

void MixerAudioDevice::Resume(VoiceId id) {
  if (auto it = voices_.find(id); it != voices_.end()) {
    it->second.paused = false;
    // While suspended only the flag changes; SetSuspended(false) then starts the channel.
    if (!suspended_) Mix_Resume(it->second.channel);
  }
}

void MixerAudioDevice::Stop(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Mix_HaltChannel(it->second.channel);
  // Clearing the owner keeps a later Play on this channel from looking up a voice that is gone.
  owner_[static_cast<std::size_t>(it->second.channel)] = 0;
  Release(it->second);
  voices_.erase(it);
}

void MixerAudioDevice::SetVolume(VoiceId id, float volume) {
  if (const Voice* v = Live(id))
    Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool MixerAudioDevice::Exists(VoiceId id) const { return Live(id) != nullptr; }

bool MixerAudioDevice::IsPaused(VoiceId id) const {
  const Voice* v = Live(id);
  return v && v->paused;
}

double MixerAudioDevice::Position(VoiceId id) const {
  const Voice* v = Live(id);
  return v ? v->position : 0;
}

void MixerAudioDevice::Update(float seconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!Mix_Playing(v.channel)) {  // played out (a paused channel still counts as playing)
      owner_[static_cast<std::size_t>(v.channel)] = 0;
      Release(v);
      it = voices_.erase(it);
      continue;
    }
    if (!v.paused && !suspended_) {
      v.position += seconds;
      if (v.loop && v.length > 0)
        v.position = std::fmod(v.position, v.length);
      else
        v.position = std::min(v.position, v.length);
    }
    ++it;
  }
}

void MixerAudioDevice::SetSuspended(bool suspended) {
  // A repeated call with the same state returns early, so channels are touched on a change only.
  if (suspended == suspended_) return;
  suspended_ = suspended;
  for (auto& [id, v] : voices_) {
    if (suspended)
      Mix_Pause(v.channel);
    else if (!v.paused)
      Mix_Resume(v.channel);
  }
}

}  // namespace engine::sdl
