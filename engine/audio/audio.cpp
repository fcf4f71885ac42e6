/*
 * Measures sound files from their headers, tracks playing voices by a clock alone on the silent
 * device, and links game code to whichever device is installed. Audio locates a file and has the
 * device make a clip of it; playing that clip yields a voice id, and Late moves the device forward
 * each frame. An AudioSource keeps just its clip, settings and voice id, and asks the device for
 * everything else. Id 0 means no voice, and an id may outlive its voice, since the device drops
 * voices that have ended.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/resources.h"

namespace engine {
namespace {

// In seconds. Summed frame times can land a hair short of the clip's length, which still counts as
// the end.
constexpr double kEndTolerance = 1e-6;
// This is 536,870,912 bytes. ReadClipLength holds the whole file in memory, so the limit also
// bounds its buffer.
constexpr std::uintmax_t kMaxClipBytes = 512u << 20;  // larger files are not taken for sound

// The Le and Be readers do not check bounds: the caller must know that the bytes exist. Bytes 0x44
// 0xAC give 0xAC44, which is 44100.
std::uint32_t Le16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8;
}
std::uint32_t Le32(std::span<const std::uint8_t> d, std::size_t at) { return Le16(d, at) | Le16(d, at + 2) << 16; }
// Both halves are widened first, because shifting a 32-bit value by 32 is undefined.
std::uint64_t Le64(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(d, at)) | static_cast<std::uint64_t>(Le32(d, at + 4)) << 32;
}
// The casts keep a top byte of 0x80 or more from being shifted into the sign bit of an int.
std::uint32_t Be32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}
// Unlike the number readers this checks bounds, and by subtraction, so that a large `at` cannot
// wrap round. A tag that runs past the end is no match.
bool Tag(std::span<const std::uint8_t> d, std::size_t at, std::string_view tag) {
  if (at > d.size() || d.size() - at < tag.size()) return false;
  return std::equal(tag.begin(), tag.end(), d.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

// ---- file formats ----------------------------------------------------------------------

std::optional<double> WavLength(std::span<const std::uint8_t> d) {
  if (d.size() < 12 || !Tag(d, 0, "RIFF") || !Tag(d, 8, "WAVE")) return std::nullopt;
  bool haveFormat = false, haveData = false;
  std::uint32_t format = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0;
  std::uint64_t dataBytes = 0;
  std::size_t at = 12;
  // `at` never exceeds d.size(), so the subtraction cannot wrap. The walk ends once both chunks
  // are known, in whichever order they come.
  while (d.size() - at >= 8 && !(haveFormat && haveData)) {
    const std::uint64_t size = Le32(d, at + 4);
    const std::size_t body = at + 8;
    const std::uint64_t present = std::min<std::uint64_t>(size, d.size() - body);
    if (Tag(d, at, "fmt ")) {
      // The fields read below lie within the first 16 bytes of the chunk.
      if (present < 16) return std::nullopt;
      format = Le16(d, body);
      channels = Le16(d, body + 2);
      rate = Le32(d, body + 4);
      byteRate = Le32(d, body + 8);
      blockAlign = Le16(d, body + 12);
      haveFormat = true;
    } else if (Tag(d, at, "data")) {
      dataBytes = present;  // a cut-off file plays what is there
      haveData = true;
    }
    // Chunks are padded to an even length: a chunk at 12 with size 5 has its body at 20 and its
    // successor at 26. The 64-bit sum cannot overflow for a 32-bit size.
    const std::uint64_t next = body + size + (size & 1);
    if (next > d.size()) break;
    at = static_cast<std::size_t>(next);
  }
  if (!haveFormat || !haveData || channels == 0 || rate == 0) return std::nullopt;
  // These formats store sound in blocks of fixed size, so whole blocks are counted: 176400 bytes
  // in blocks of 4 at 44100 Hz last 1 second. Integer division drops a partial last block.
  const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
  if (pcm && blockAlign > 0) return static_cast<double>(dataBytes / blockAlign) / rate;
  // Other formats rely on the average byte rate in the header, as does a file with a block size of
  // 0.
  if (byteRate > 0) return static_cast<double>(dataBytes) / byteRate;
  return std::nullopt;
}

std::optional<double> OggLength(std::span<const std::uint8_t> d) {
  // A page on which no packet ends carries this value instead of a position.
  constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
  std::size_t at = 0;
  std::uint32_t serial = 0;
  double rate = 0;
  std::uint64_t preSkip = 0, last = 0;
  bool first = true, haveGranule = false;
  // A page has 27 fixed bytes, then one length byte per segment, then its body. Anything that does
  // not look like a page ends the walk, and what was found so far counts.
  while (d.size() - at >= 27 && Tag(d, at, "OggS") && d[at + 4] == 0) {
    const std::size_t segments = d[at + 26];
    if (d.size() - at - 27 < segments) break;
    std::size_t bodySize = 0;
    // The segment lengths add up to the body: 255, 255 and 10 make 520 bytes.
    for (std::size_t i = 0; i < segments; ++i) bodySize += d[at + 27 + i];
    const std::size_t body = at + 27 + segments;
    if (d.size() - body < bodySize) break;  // cut off: its granule claims sound that is not there
    const std::uint64_t granule = Le64(d, at + 6);
    const std::uint32_t pageSerial = Le32(d, at + 14);
    // The first page identifies the codec and fixes the stream's serial number. Pages with another
    // serial are passed over later.
    if (first) {
      serial = pageSerial;
      const auto packet = d.subspan(body, bodySize);
      if (packet.size() >= 16 && Tag(packet, 0, "\x01vorbis")) {
        rate = Le32(packet, 12);
      } else if (packet.size() >= 12 && Tag(packet, 0, "OpusHead")) {
        rate = 48000;  // Opus granules always count 48 kHz samples
        // The decoder discards this many samples at the start, so they are taken off the length.
        preSkip = Le16(packet, 10);
      } else {
        return std::nullopt;
      }
      if (rate <= 0) return std::nullopt;
      first = false;
    } else if (pageSerial == serial && granule != kNoGranule) {
      // Granules are running positions, not page lengths, so the last one replaces the earlier
      // ones.
      last = granule;
      haveGranule = true;
    }
    at = body + bodySize;
  }
  if (first) return std::nullopt;
  // A stream with headers but no sound has length 0. The comparison also keeps the unsigned
  // subtraction below from wrapping: a last granule of 48312 with a pre-skip of 312 gives 48000
  // samples, or 1 second.
  if (!haveGranule || last <= preSkip) return 0.0;
  return static_cast<double>(last - preSkip) / rate;
}

namespace {

// `bytes` runs from the start of one header to the start of the next, and `samples` is counted per
// channel.
struct MpegFrame {
  std::size_t bytes = 0;
  int samples = 0;
  int rate = 0;
  int version = 0;   // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  bool mono = false;
};

// Decodes the four header bytes at `at`, which must not exceed d.size(). The result tells how far
// to step and how long the frame plays.
std::optional<MpegFrame> MpegHeader(std::span<const std::uint8_t> d, std::size_t at) {
  if (d.size() - at < 4 || d[at] != 0xFF || (d[at + 1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (d[at + 1] >> 3) & 3, layer = (d[at + 1] >> 1) & 3;
  const int bitrateIndex = d[at + 2] >> 4, rateIndex = (d[at + 2] >> 2) & 3, padding = (d[at + 2] >> 1) & 1;
  // Reserved values are refused, and so is bitrate index 0, whose frame size cannot be computed
  // from the header.
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
  static constexpr int kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};         // MPEG-2/2.5 II, III
  static constexpr int kRates[3] = {44100, 48000, 32000};
  const bool v1 = version == 3;
  // The layer bits count downwards: 3 is layer I, 2 is layer II and 1 is layer III.
  const int layerNo = 4 - layer;  // 1, 2 or 3
  const int table = v1 ? layerNo - 1 : (layerNo == 1 ? 3 : 4);
  const long bitrate = kBitrates[table][bitrateIndex] * 1000L;
  MpegFrame f;
  f.version = version;
  // The lower versions halve or quarter the rate: 44100 becomes 22050 or 11025.
  f.rate = kRates[rateIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
  f.mono = ((d[at + 3] >> 6) & 3) == 3;
  if (layerNo == 1) {
    f.samples = 384;
    f.bytes = static_cast<std::size_t>((12 * bitrate / f.rate + padding) * 4);
  } else {
    f.samples = layerNo == 3 && !v1 ? 576 : 1152;
    // MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
    // with padding.
    f.bytes = static_cast<std::size_t>(f.samples / 8 * bitrate / f.rate + padding);
  }
  // No frame is shorter than its header, and a size of 0 would keep Mp3Length from moving on.
  if (f.bytes < 4) return std::nullopt;
  return f;
}

}  // namespace

std::optional<double> Mp3Length(std::span<const std::uint8_t> d) {
  std::size_t at = 0;
  if (d.size() >= 10 && Tag(d, 0, "ID3")) {
    // Each size byte carries 7 bits, so the bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257. The size
    // leaves out the 10-byte header and the optional 10-byte footer, which are added below.
    const std::size_t tagSize =
        static_cast<std::size_t>((d[6] & 0x7F) << 21 | (d[7] & 0x7F) << 14 | (d[8] & 0x7F) << 7 | (d[9] & 0x7F));
    at = 10 + tagSize + ((d[5] & 0x10) ? 10 : 0);
    if (at > d.size()) return std::nullopt;
  }
  // The first frame: the first header whose successor (or the end of the data) follows it.
  std::optional<MpegFrame> f;
  for (; at < d.size(); ++at) {
    f = MpegHeader(d, at);
    if (!f) continue;
    const std::size_t next = at + f->bytes;
    // Sync bits also turn up by chance in other data, hence the demand for a second header. The
    // reset leaves `f` empty if the search runs out.
    if (next == d.size() || (next < d.size() && MpegHeader(d, next))) break;
    f.reset();
  }
  if (!f) return std::nullopt;
  // A Xing/Info frame (no sound) may carry the frame count of the whole stream.
  const std::size_t side = f->version == 3 ? (f->mono ? 17 : 32) : (f->mono ? 9 : 17);
  // The tag follows the header and the side information: 36 bytes into an MPEG-1 stereo frame.
  const std::size_t xing = at + 4 + side;
  // The 12 bytes are the tag, the flags and the frame count.
  if (xing + 12 <= at + f->bytes && xing + 12 <= d.size() && (Tag(d, xing, "Xing") || Tag(d, xing, "Info"))) {
    // Bit 0 of the flags says that the count is present. 1000 frames of 1152 samples at 44100 Hz
    // last about 26.12 seconds.
    if (Be32(d, xing + 4) & 1) return static_cast<double>(Be32(d, xing + 8)) * f->samples / f->rate;
    at += f->bytes;  // no count: walk the frames after it
  }
  double seconds = 0;
  while (at < d.size()) {
    std::optional<MpegFrame> h = MpegHeader(d, at);
    if (!h || d.size() - at < h->bytes) break;  // a tag at the end, junk, or a cut-off frame
    // Durations are added frame by frame, so a bitrate that changes along the way does no harm to
    // the result.
    seconds += static_cast<double>(h->samples) / h->rate;
    at += h->bytes;
  }
  return seconds;
}

// Chooses the format by the file's extension alone, in either case. `problem` may be null and is
// written only on failure.
std::optional<double> ReadClipLength(const std::filesystem::path& file, std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<double> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  std::string ext = file.extension().string();
  // tolower is undefined for negative values, hence the unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  std::optional<double> (*reader)(std::span<const std::uint8_t>) = nullptr;
  if (ext == ".wav")
    reader = WavLength;
  else if (ext == ".ogg")
    reader = OggLength;
  else if (ext == ".mp3")
    reader = Mp3Length;
  else
    return fail("unknown sound format '" + ext + "'");

  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read the file");
  // Checked before the buffer is allocated.
  if (size > kMaxClipBytes) return fail("file too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  // A read that yields fewer bytes than the size taken above fails too. An empty file passes here
  // and is refused by its format's reader.
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return fail("cannot read the file");
  std::optional<double> length = reader(bytes);
  if (!length) return fail("not a readable " + ext.substr(1) + " file");
  return length;
}

// ---- silent device ---------------------------------------------------------------------

std::shared_ptr<AudioClip> SilentAudioDevice::LoadClip(const std::filesystem::path& file) { return ReadClip(file); }

// Builds a clip from the file's name without extension, its length and its path. Failure is logged
// here, so callers need only test for null.
std::shared_ptr<AudioClip> ReadClip(const std::filesystem::path& file) {
  std::string problem;
  std::optional<double> length = ReadClipLength(file, &problem);
  if (!length) {
    LogError("Unusable audio clip " + file.string() + ": " + problem);
    return nullptr;
  }
  return std::make_shared<AudioClip>(AudioClip{file.stem().string(), *length, file});
}

// The pointer leads into voices_ and is good only until a voice is added or removed.
SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId v) {
  for (Playing& p : voices_)
    if (p.id == v) return &p.voice;
  return nullptr;
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId v) const {
  return const_cast<SilentAudioDevice*>(this)->Find(v);
}

VoiceId SilentAudioDevice::Play(const AudioClip& clip, bool loop, float volume, double from) {
  const VoiceId id = next_++;
  // Skips 0 when the counter wraps, as 0 stands for no voice.
  if (next_ == 0) next_ = 1;
  // The start is kept within the clip. The inner max keeps the upper bound from falling below 0,
  // which clamp does not allow.
  const Voice voice{clip.length, std::clamp(from, 0.0, std::max(clip.length, 0.0)), loop, false, volume};
  if (Voice* same = Find(id))  // the ids have come round to one still playing: it is replaced
    *same = voice;
  else
    voices_.push_back({id, voice});
  return id;
}

void SilentAudioDevice::Pause(VoiceId v) {
  if (Voice* voice = Find(v)) voice->paused = true;
}
void SilentAudioDevice::Resume(VoiceId v) {
  if (Voice* voice = Find(v)) voice->paused = false;
}
void SilentAudioDevice::Stop(VoiceId v) {
  std::erase_if(voices_, [&](const Playing& p) { return p.id == v; });
}
void SilentAudioDevice::SetVolume(VoiceId v, float volume) {
  if (Voice* voice = Find(v)) voice->volume = volume;
}
bool SilentAudioDevice::Exists(VoiceId v) const { return Find(v) != nullptr; }
bool SilentAudioDevice::IsPaused(VoiceId v) const {
  const Voice* voice = Find(v);
  return voice && voice->paused;
}
double SilentAudioDevice::Position(VoiceId v) const {
  const Voice* voice = Find(v);
  return voice ? voice->position : 0;
}

// Advances the voices and drops the ended ones in one pass, moving the survivors forward in their
// order.
void SilentAudioDevice::Update(float seconds) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i].voice;
    if (!v.paused) v.position += seconds;
    if (v.position + kEndTolerance >= v.length) {
      if (!v.loop) continue;  // ended
      // The overshoot is kept, so a loop stays in time: position 2.5 in a clip of 1 second becomes
      // 0.5. A looping clip of length 0 stays at 0 instead of dividing by it.
      v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0;
    }
    voices_[kept++] = voices_[i];
  }
  voices_.resize(kept);
}

// ---- system ----------------------------------------------------------------------------

Audio::Audio(World& world) : world_(world), device_(std::make_unique<SilentAudioDevice>()) {}
Audio::~Audio() = default;

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  // A null device brings back the silent one, so device_ is never null. A voice id means something
  // only to the device that issued it.
  device_ = device ? std::move(device) : std::make_unique<SilentAudioDevice>();
}

std::shared_ptr<AudioClip> Audio::LoadClip(std::string_view path) {
  const std::string key(path);
  // The cache does not keep clips alive: a clip is shared while someone holds it and loaded again
  // afterwards.
  if (auto it = clips_.find(key); it != clips_.end())
    if (auto clip = it->second.lock()) return clip;
  // Earlier roots win over the extension order.
  Resources& res = world_.resources();
  // Finds the root each candidate came from and keeps the lowest: an .ogg in root 0 beats a .wav
  // in root 1. Within one root the earlier extension stays, since only a strictly lower root
  // replaces it.
  std::optional<std::filesystem::path> best;
  std::size_t bestRoot = 0;
  for (const char* ext : kExtensions) {
    std::optional<std::filesystem::path> file = res.Locate(path, ext);
    if (!file) continue;
    std::size_t root = 0;
    while (root < res.roots().size() && *file != res.roots()[root] / (key + ext)) ++root;
    if (!best || root < bestRoot) best = file, bestRoot = root;
  }
  if (!best) return nullptr;
  std::shared_ptr<AudioClip> clip = device_->LoadClip(*best);
  // A failed load is not remembered, so the next call tries again.
  if (clip) clips_[key] = clip;
  return clip;
}

VoiceId Audio::PlayOneShot(std::string_view path, float volume) {
  auto it = oneShots_.find(path);  // the path is made a string only the first time
  if (it == oneShots_.end()) {
    // A missing sound is stored as null, so it is searched for and warned about only once. A clip
    // found stays loaded for later shots.
    it = oneShots_.emplace(std::string(path), LoadClip(path)).first;
    if (!it->second) LogWarning("No sound effect '" + it->first + "'; it stays silent");
  }
  if (!it->second) return 0;
  // A volume that is not finite plays at full, because clamp would let NaN through.
  return device_->Play(*it->second, false, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f, 0);
}

// Unscaled time keeps sounds at their normal pace when game time is slowed or stopped.
void Audio::Late(float) { device_->Update(world_.time().unscaledDeltaTime); }

// ---- source ----------------------------------------------------------------------------

AudioDevice* AudioSource::Device() const {
  // Null when the world has no Audio system; the callers then do nothing or report silence.
  Audio* a = world().FindSystem<Audio>();
  return a ? &a->device() : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves it playing. Any other clip, null included, first stops the
  // current voice.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetClipName(const std::string& name) { clipName_ = name; }

void AudioSource::OnCreate() {
  // A clip that was set directly takes precedence over the name.
  if (clipName_.empty() || clip_) return;
  clip_ = world().System<Audio>().LoadClip("Audio/" + clipName_);
  if (!clip_) LogWarning("AudioSource on '" + object().name() + "': no audio clip 'Audio/" + clipName_ + "'");
}

void AudioSource::Play() {
  if (!clip_) {
    LogWarning("AudioSource on '" + object().name() + "': nothing to play, no clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    LogWarning("AudioSource on '" + object().name() + "': cannot play while inactive");
    return;
  }
  AudioDevice& device = world().System<Audio>().device();
  // A paused voice goes on from where it stood. In any other case playback restarts from the
  // beginning, and the old voice is stopped first so that the two do not overlap.
  if (voice_ && device.Exists(voice_) && device.IsPaused(voice_)) {
    device.Resume(voice_);
    return;
  }
  if (voice_) device.Stop(voice_);
  // The device gets `loop` at this point, so a later change to it takes effect at the next start.
  voice_ = device.Play(*clip_, loop, volume_, 0);
}

void AudioSource::Pause() {
  // voice_ is kept, unlike in Stop, so that Play can resume it.
  if (AudioDevice* d = Device(); d && voice_) d->Pause(voice_);
}

void AudioSource::Stop() {
  if (AudioDevice* d = Device(); d && voice_) d->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::IsPlaying() const {
  AudioDevice* d = Device();
  // A voice that ran to its end no longer exists on the device, so this turns false without the
  // source being told.
  return d && voice_ && d->Exists(voice_) && !d->IsPaused(voice_);
}

bool AudioSource::isPaused() const {
  AudioDevice* d = Device();
  return d && voice_ && d->IsPaused(voice_);
}

double AudioSource::time() const {
  AudioDevice* d = Device();
  return d && voice_ ? d->Position(voice_) : 0;
}

void AudioSource::SetVolume(float volume) {
  if (!std::isfinite(volume)) return;
  // Stored for later starts as well as applied to the current voice.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice* d = Device(); d && voice_) d->SetVolume(voice_, volume_);
}

void AudioSource::OnEnable() {
  // Runs at each enabling, not just the first. Testing the clip avoids Play's warning on a source
  // without one.
  if (playOnAwake && clip_) Play();
}

// Stopping, not pausing, means that a source enabled again starts from the beginning.
void AudioSource::OnDisable() { Stop(); }

// Harmless after OnDisable, since Stop has already set voice_ to 0.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
