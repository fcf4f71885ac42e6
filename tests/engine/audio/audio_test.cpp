/*
 * Checks audio from the bytes of a file up to a playing source. Small builders write WAV, Ogg and
 * MP3 data by hand, so that each length the header readers return can be worked out from the
 * numbers put in, and damaged or cut data can be made from good data. The later tests load such
 * files as clips through a world, run voices on the silent device directly, and then drive
 * AudioSource components frame by frame. Playback is timed by the frames stepped, not by a wall
 * clock, so positions can be compared with exact values.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::TempAssets;

// Sixty frames make one second, so 30 frames move a source on by 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// Steps the world by n frames of real time; what a source gains from them does not depend on
// timeScale.
void Frames(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) w.Frame(kFrame);
}

void Put(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
// Appends the lowest bytes of v, least significant first, as WAV and Ogg store numbers: 8000
// (0x1F40) in 4 bytes becomes 40 1F 00 00.
void Le(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The defaults describe a valid file of exactly one second: 8000 frames at 8000 Hz, 2 bytes each.
// A test case changes only the fields it is about.
struct WavLayout {
  std::uint32_t rate = 8000;
  std::uint16_t channels = 1;
  std::uint16_t bits = 16;
  std::uint32_t frames = 8000;
  std::uint16_t format = 1;
  std::uint32_t byteRate = 0;  // 0: computed
  std::uint32_t declaredData = 0;  // 0: the real size
  bool withFormat = true;
  bool extraChunk = false;  // an odd-sized chunk before "data"
  std::uint32_t fmtSize = 16;
};

// Writes the chunks in file order. With the defaults the header takes 12 bytes for RIFF and WAVE,
// 24 for the fmt chunk and 8 for the data chunk's head, 44 in all, which the prefix test relies
// on.
Bytes MakeWav(const WavLayout& s) {
  // Bytes for one frame over all channels: stereo at 16 bits gives 2 * 16 / 8 = 4. With 0 bits or
  // 0 channels it is 0, and so are the data size and the computed byte rate.
  const std::uint16_t align = static_cast<std::uint16_t>(s.channels * s.bits / 8);
  const std::uint32_t dataBytes = s.frames * align;
  Bytes b;
  Put(b, "RIFF");
  Le(b, 0, 4);  // patched below
  Put(b, "WAVE");
  if (s.withFormat) {
    Put(b, "fmt ");
    Le(b, s.fmtSize, 4);
    Le(b, s.format, 2);
    Le(b, s.channels, 2);
    Le(b, s.rate, 4);
    Le(b, s.byteRate ? s.byteRate : s.rate * align, 4);
    Le(b, align, 2);
    Le(b, s.bits, 2);
    // Only sizes above 16 add bytes. A size of 14 still writes the 16 bytes of fields, but
    // declares a chunk too short to hold them.
    for (std::uint32_t i = 16; i < s.fmtSize; ++i) b.push_back(0);
  }
  if (s.extraChunk) {
    Put(b, "LIST");
    // The declared size leaves out the pad byte. RIFF chunks start at even offsets, so a reader
    // that skips just 3 bytes misses the data chunk that follows.
    Le(b, 3, 4);
    Put(b, "abc");
    b.push_back(0);  // pad byte
  }
  Put(b, "data");
  // The size written may lie, but the samples appended next are always dataBytes long; that is how
  // the streamed case claims 4 GB and holds 8000 bytes.
  Le(b, s.declaredData ? s.declaredData : dataBytes, 4);
  b.resize(b.size() + dataBytes, 0x11);
  // The RIFF size does not count its own 8-byte head: 16044 bytes in the default file give 16036.
  const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return b;
}

TEST(AudioWav, LengthFromTheHeader) {
  struct Case {
    const char* what;
    WavLayout layout;
    std::optional<double> length;
  };
  // PCM lengths follow from frames over rate, 22050 / 44100 = 0.5 for the stereo row. The
  // compressed row has 100 frames of 2 bytes and a byte rate of 100, hence 200 / 100 = 2 s. In the
  // last row a byteRate of 0 means computed, and bits = 0 is what makes that computed rate zero.
  const Case cases[] = {
      {"mono 16-bit one second", {}, 1.0},
      {"stereo 44.1 kHz", {.rate = 44100, .channels = 2, .frames = 22050}, 0.5},
      {"8-bit", {.rate = 11025, .bits = 8, .frames = 11025 * 3}, 3.0},
      {"odd chunk before data", {.frames = 4000, .extraChunk = true}, 0.5},
      {"long fmt chunk", {.frames = 2000, .fmtSize = 18}, 0.25},
      {"data size past the end (streamed)", {.frames = 4000, .declaredData = 0xFFFFFFFF}, 0.5},
      {"compressed format uses the byte rate", {.frames = 100, .format = 2, .byteRate = 100}, 2.0},
      {"no fmt chunk", {.withFormat = false}, std::nullopt},
      {"fmt chunk too short", {.fmtSize = 14}, std::nullopt},
      {"zero sample rate", {.rate = 0}, std::nullopt},
      {"zero channels", {.channels = 0}, std::nullopt},
      {"compressed with zero byte rate", {.bits = 0, .format = 2, .byteRate = 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> got = engine::WavLength(MakeWav(c.layout));
    // An assertion, not an expectation: the value is read below and must be there.
    ASSERT_EQ(got.has_value(), c.length.has_value()) << c.what;
    if (c.length) {
      EXPECT_NEAR(*got, *c.length, 1e-9) << c.what;
    }
  }
}

TEST(AudioWav, DamagedHeadersAreRejectedAndCutFilesCountWhatIsThere) {
  const Bytes good = MakeWav({});  // 1 s, 16000 bytes of samples after a 44-byte header
  EXPECT_EQ(engine::WavLength(Bytes{}), std::nullopt);
  Bytes notRiff = good;
  notRiff[0] = 'X';
  EXPECT_EQ(engine::WavLength(notRiff), std::nullopt);
  Bytes notWave = good;
  notWave[8] = 'X';
  EXPECT_EQ(engine::WavLength(notWave), std::nullopt);
  Bytes hugeChunk = good;  // fmt chunk claims 4 GB: nothing after it can be found
  // Bytes 16 to 19 hold the size of the fmt chunk, straight after the "fmt " tag at 12.
  hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF;
  EXPECT_EQ(engine::WavLength(hugeChunk), std::nullopt);

  // Every prefix: never a crash or a read outside the buffer (the sanitizer run checks that),
  // nothing before the data chunk header is complete, and no more than the bytes present.
  for (std::size_t n = 0; n <= good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    std::optional<double> got = engine::WavLength(cut);
    if (n < 44) {
      EXPECT_EQ(got, std::nullopt) << n;
    } else {
      ASSERT_TRUE(got.has_value()) << n;
      // The integer division drops a sample cut in half: at n = 47 there are 3 bytes of samples,
      // which count as one, 1 / 8000 s.
      EXPECT_DOUBLE_EQ(*got, static_cast<double>((n - 44) / 2) / 8000) << n;
    }
  }
}

// Ogg pages without checksums (the length reader does not need them).
void OggPage(Bytes& b, std::uint64_t granule, std::uint32_t serial, const Bytes& body) {
  Put(b, "OggS");
  b.push_back(0);
  b.push_back(0);
  Le(b, granule, 8);
  Le(b, serial, 4);
  Le(b, 0, 4);  // sequence
  Le(b, 0, 4);  // checksum
  std::size_t left = body.size();
  Bytes lacing;
  // Ogg gives a packet's size as a run of 255s ended by a smaller value: 300 bytes become 255, 45.
  // A size that is a multiple of 255 needs a closing 0, and an empty body still gets one entry,
  // hence the test at the end of the loop.
  do {
    const std::size_t seg = std::min<std::size_t>(left, 255);
    lacing.push_back(static_cast<std::uint8_t>(seg));
    left -= seg;
  } while (left > 0 || lacing.back() == 255);
  // The count is a single byte, so a body may be at most 65024 bytes long; the ones used here are
  // far below that.
  b.push_back(static_cast<std::uint8_t>(lacing.size()));
  b.insert(b.end(), lacing.begin(), lacing.end());
  b.insert(b.end(), body.begin(), body.end());
}

// A Vorbis identification header: packet type, the codec's name, a version of 0, two channels,
// then the rate at offset 12. The remaining fields are left zero up to the full 30 bytes.
Bytes VorbisHead(std::uint32_t rate) {
  Bytes p;
  p.push_back(1);
  Put(p, "vorbis");
  Le(p, 0, 4);
  p.push_back(2);
  Le(p, rate, 4);
  p.resize(30, 0);
  return p;
}

// The 19-byte Opus header. The pre-skip counts samples at the start that are decoded but not
// played, so they must come off the last granule.
Bytes OpusHead(std::uint16_t preSkip) {
  Bytes p;
  Put(p, "OpusHead");
  p.push_back(1);
  p.push_back(2);
  Le(p, preSkip, 2);
  Le(p, 48000, 4);
  p.resize(19, 0);
  return p;
}

TEST(AudioOgg, LengthFromTheLastGranule) {
  const Bytes audio(300, 0x5A);
  Bytes vorbis;
  OggPage(vorbis, 0, 7, VorbisHead(44100));
  // A granule of all ones means that no packet ends on this page; read as a position it would give
  // an absurd length.
  OggPage(vorbis, ~std::uint64_t{0}, 7, audio);  // a page with no packet end
  OggPage(vorbis, 44100, 7, audio);
  OggPage(vorbis, 9 * 44100, 99, audio);  // another stream: ignored
  // 110250 samples at 44100 Hz are 2.5 s. Had the page of stream 99 been counted, the length would
  // be 9 s.
  OggPage(vorbis, 88200 + 22050, 7, audio);
  EXPECT_NEAR(engine::OggLength(vorbis).value_or(-1), 2.5, 1e-9);

  Bytes opus;
  OggPage(opus, 0, 1, OpusHead(312));
  // Opus granules count at 48 kHz and include the pre-skip: (144000 + 312 - 312) / 48000 = 3.
  OggPage(opus, 48000 * 3 + 312, 1, audio);
  EXPECT_NEAR(engine::OggLength(opus).value_or(-1), 3.0, 1e-9);

  Bytes headersOnly;
  OggPage(headersOnly, 0, 1, VorbisHead(22050));
  // Known to be empty is not the same as unknown: a readable header with no audio gives 0, not
  // nullopt.
  EXPECT_EQ(engine::OggLength(headersOnly), 0.0);

  Bytes unknownCodec;
  OggPage(unknownCodec, 0, 1, Bytes(30, 1));
  OggPage(unknownCodec, 1000, 1, audio);
  EXPECT_EQ(engine::OggLength(unknownCodec), std::nullopt);
  EXPECT_EQ(engine::OggLength(VorbisHead(44100)), std::nullopt) << "not in pages";
  Bytes zeroRate;
  OggPage(zeroRate, 0, 1, VorbisHead(0));
  EXPECT_EQ(engine::OggLength(zeroRate), std::nullopt);

  // Cut anywhere: never a crash, and the length only counts whole pages.
  for (std::size_t n = 0; n <= vorbis.size(); ++n) {
    const Bytes cut(vorbis.begin(), vorbis.begin() + static_cast<std::ptrdiff_t>(n));
    std::optional<double> got = engine::OggLength(cut);
    if (got) {
      EXPECT_LE(*got, 2.5) << n;
    }
  }
  // Without its last byte the final page no longer counts. The page before it belongs to another
  // stream, so the length falls back to granule 44100, one second.
  const Bytes cutInLastPage(vorbis.begin(), vorbis.end() - 1);
  EXPECT_NEAR(engine::OggLength(cutInLastPage).value_or(-1), 1.0, 1e-9);
}

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes (418 padded) and 1152 samples per frame.
void Mp3Frame(Bytes& b, bool padded = false) {
  const std::size_t start = b.size();
  b.push_back(0xFF);
  b.push_back(0xFB);
  // The high half selects the bit rate and the next two bits the sample rate; bit 1 says that the
  // frame is one byte longer. The flag and the size below must agree, since the next frame is
  // found from them.
  b.push_back(static_cast<std::uint8_t>(0x90 | (padded ? 2 : 0)));
  b.push_back(0x00);
  b.resize(start + (padded ? 418 : 417), 0);
}

TEST(AudioMp3, LengthFromItsFrames) {
  const double frame = 1152.0 / 44100;
  Bytes plain;
  // Four of the ten frames are padded (0, 3, 6 and 9), so a reader stepping by a fixed 417 bytes
  // loses its place. Padding adds no samples: the length stays ten times 1152.
  for (int i = 0; i < 10; ++i) Mp3Frame(plain, i % 3 == 0);
  EXPECT_NEAR(engine::Mp3Length(plain).value_or(-1), 10 * frame, 1e-9);

  Bytes tagged;
  Put(tagged, "ID3");
  // The tag size holds 7 bits a byte, so 0, 0, 1, 0 means 1 * 128, not 256. It leaves out the
  // 10-byte tag header.
  tagged.insert(tagged.end(), {4, 0, 0, 0, 0, 1, 0});  // 128 bytes of tag
  tagged.resize(10 + 128, 0xFF);                       // tag content that looks like sync bytes
  for (int i = 0; i < 4; ++i) Mp3Frame(tagged);
  Put(tagged, "TAG");  // an end tag
  tagged.resize(tagged.size() + 125, 0);
  EXPECT_NEAR(engine::Mp3Length(tagged).value_or(-1), 4 * frame, 1e-9);

  Bytes xing;
  Mp3Frame(xing);
  // The Xing block follows the 4-byte frame header and the 32 bytes of side information of a
  // stereo MPEG-1 frame.
  const std::size_t at = 4 + 32;
  xing[at] = 'X', xing[at + 1] = 'i', xing[at + 2] = 'n', xing[at + 3] = 'g';
  xing[at + 7] = 1;    // flags: frame count present
  // The last byte of a big-endian count. It outweighs the two frames really present: 200 * 1152 /
  // 44100 is about 5.22 s.
  xing[at + 11] = 200;  // 200 frames
  Mp3Frame(xing);
  EXPECT_NEAR(engine::Mp3Length(xing).value_or(-1), 200 * frame, 1e-9);

  EXPECT_EQ(engine::Mp3Length(Bytes(1000, 0)), std::nullopt);
  Bytes badTag;
  Put(badTag, "ID3");
  badTag.insert(badTag.end(), {4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F});  // tag larger than the file
  EXPECT_EQ(engine::Mp3Length(badTag), std::nullopt);

  for (std::size_t n = 0; n <= plain.size(); n += 7) {
    const Bytes cut(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
    std::optional<double> got = engine::Mp3Length(cut);
    if (got) {
      EXPECT_LE(*got, 10 * frame + 1e-9) << n;
    }
  }
}

// Owns a world over a few generated audio files. The assets come first so that they outlive the
// world that reads them.
struct AudioWorld {
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  AudioWorld() {
    assets.WriteBytes("Audio/beep.wav", MakeWav({}));                       // 1 s
    assets.WriteBytes("Audio/long.wav", MakeWav({.frames = 8000 * 4}));     // 4 s
    // The RIFF and WAVE marks are right but no chunk follows, so the file is found and then fails
    // to give a length.
    assets.Write("Audio/broken.wav", "RIFF????WAVEjunk");
    assets.Write(
        "Prefabs/Music.prefab",
        R"({ "name": "MusicRoot", "components": [ { "type": "AudioSource", "clip": "long", "loop": true } ] })");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
  }
  engine::Audio& audio() { return world->System<engine::Audio>(); }
};

TEST(AudioClips, LoadedFromTheResourceStore) {
  AudioWorld a;
  engine::LogCapture log;
  auto beep = a.audio().LoadClip("Audio/beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name, "beep");
  EXPECT_NEAR(beep->length, 1.0, 1e-9);
  // Compares pointers, not contents; beep keeps the clip alive meanwhile.
  EXPECT_EQ(a.audio().LoadClip("Audio/beep"), beep) << "the same clip while held";
  EXPECT_EQ(a.audio().LoadClip("Audio/missing"), nullptr);
  // A missing clip is just null. Only a file that exists but cannot be read is an error, and its
  // line names the file.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(a.audio().LoadClip("Audio/broken"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "broken.wav"), 1u);
}

TEST(AudioClips, EarlierRootWinsOverExtensionOrder) {
  TempAssets overlay, base;
  overlay.WriteBytes("Audio/bgm.wav", MakeWav({.frames = 4000}));  // 0.5 s
  Bytes ogg;
  OggPage(ogg, 0, 1, VorbisHead(1000));
  // A rate of 1000 and a last granule of 7000 make 7 s, which cannot be confused with the 0.5 s of
  // the overlay's file.
  OggPage(ogg, 7000, 1, Bytes(10, 0));
  base.WriteBytes("Audio/bgm.ogg", ogg);  // 7 s
  engine::WorldOptions o;
  o.assetRoots = {overlay.root(), base.root()};
  engine::World w(o);
  auto clip = w.System<engine::Audio>().LoadClip("Audio/bgm");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->length, 0.5, 1e-9);
  // Loading from the base root alone shows that its Ogg file is usable, so in the first world it
  // lost by root order and not for being unreadable.
  o.assetRoots = {base.root()};
  engine::World w2(o);
  EXPECT_NEAR(w2.System<engine::Audio>().LoadClip("Audio/bgm")->length, 7.0, 1e-9);
}

// Each voice takes a different path through the same updates, so a change to one that leaks into
// another shows up in its position.
TEST(SilentDevice, VoicesEndStopAndPauseApartWhileTheOthersPlayOn) {
  engine::SilentAudioDevice device;
  const engine::AudioClip shortClip{"a", 0.5, {}}, longClip{"b", 2, {}};
  const engine::VoiceId ends = device.Play(shortClip, false, 1, 0);
  const engine::VoiceId loops = device.Play(shortClip, true, 1, 0.25);
  const engine::VoiceId paused = device.Play(longClip, false, 0.5f, 0);
  const engine::VoiceId stopped = device.Play(longClip, false, 1, 0);
  const engine::VoiceId plays = device.Play(longClip, false, 1, 3);  // from past its end: at the end
  device.Pause(paused);
  device.Stop(stopped);
  EXPECT_FALSE(device.Exists(stopped));
  device.Update(0.4f);
  EXPECT_TRUE(device.Exists(ends));
  // It began at 0.25 in a clip of 0.5 s: 0.25 + 0.4 - 0.5 = 0.15.
  EXPECT_NEAR(device.Position(loops), 0.15, 1e-6) << "wrapped round";
  EXPECT_TRUE(device.IsPaused(paused));
  EXPECT_EQ(device.Position(paused), 0);
  // A start of 3 s in a 2 s clip counts as its end, so the first update finishes the voice.
  EXPECT_FALSE(device.Exists(plays));
  device.Update(0.2f);
  EXPECT_FALSE(device.Exists(ends));
  // An id whose voice has ended may still be asked about; it reports position 0.
  EXPECT_EQ(device.Position(ends), 0);
  EXPECT_NEAR(device.Position(loops), 0.35, 1e-6);
  device.Resume(paused);
  device.Update(0.5f);
  EXPECT_NEAR(device.Position(paused), 0.5, 1e-6);
  EXPECT_FALSE(device.IsPaused(paused));
}

TEST(AudioSourceState, PlayPauseAndEndOfAClip) {
  AudioWorld a;
  auto& source = a.world->CreateObject("MusicRoot").AddComponent<engine::AudioSource>();
  EXPECT_FALSE(source.IsPlaying());
  source.SetClip(a.audio().LoadClip("Audio/beep"));
  EXPECT_NEAR(source.clipLength(), 1.0, 1e-9);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  Frames(*a.world, 30);
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(source.isPaused());
  // Two seconds pass, twice the clip's length, so a pause that let time run on could not go
  // unnoticed.
  Frames(*a.world, 120);
  EXPECT_NEAR(source.time(), 0.5, 1e-4) << "a paused source holds its place";
  source.Play();  // resumes
  EXPECT_TRUE(source.IsPlaying());
  // The clip has 0.5 s left, which is 30 frames: it must still play after 29 and be over after one
  // more.
  Frames(*a.world, 29);
  EXPECT_TRUE(source.IsPlaying());
  Frames(*a.world, 1);
  EXPECT_FALSE(source.IsPlaying()) << "played to its length";
  EXPECT_FALSE(source.isPaused());
  source.Play();  // from the start again
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.time(), 0);
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourceState, RunsOnRealTimeAndLoops) {
  AudioWorld a;
  a.world->time().timeScale = 0.1f;
  auto& once = a.world->CreateObject("once").AddComponent<engine::AudioSource>();
  auto& looped = a.world->CreateObject("loop").AddComponent<engine::AudioSource>();
  once.SetClip(a.audio().LoadClip("Audio/beep"));
  // Both sources share one clip; the position belongs to the source, so one can end while the
  // other goes round.
  looped.SetClip(once.clip());
  looped.loop = true;
  once.Play();
  looped.Play();
  Frames(*a.world, 60);  // one real second, a tenth of that in game time
  EXPECT_FALSE(once.IsPlaying());
  Frames(*a.world, 90);
  EXPECT_TRUE(looped.IsPlaying());
  // 150 frames are 2.5 s of real time, two full rounds of the 1 s clip and half of a third.
  EXPECT_NEAR(looped.time(), 0.5, 1e-3);
}

TEST(AudioSourceState, InactiveSourcesDoNotPlay) {
  AudioWorld a;
  engine::LogCapture log;
  auto& o = a.world->CreateObject("s");
  auto& source = o.AddComponent<engine::AudioSource>();
  source.Play();
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no clip"), 1u);
  source.SetClip(a.audio().LoadClip("Audio/long"));
  source.Play();
  Frames(*a.world, 10);
  o.SetActive(false);
  EXPECT_FALSE(source.IsPlaying()) << "deactivation stops the source";
  source.Play();
  // Play on an inactive object does nothing but warn; the request is not kept for later, as the
  // check after reactivation shows.
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "inactive"), 1u);
  o.SetActive(true);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  // Destroyed while its source plays; after the next frame the world has no roots left.
  a.world->Destroy(o);
  Frames(*a.world, 1);
  EXPECT_EQ(a.world->rootCount(), 0u);
}

TEST(AudioSourceState, AuthoredClipAndLoop) {
  AudioWorld a;
  engine::SceneObject* o = a.world->Instantiate("Prefabs/Music");
  ASSERT_NE(o, nullptr);
  auto* source = o->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->clip(), nullptr);
  EXPECT_EQ(source->clip()->name, "long");
  EXPECT_NEAR(source->clipLength(), 4.0, 1e-9);
  EXPECT_TRUE(source->loop);
  EXPECT_FALSE(source->IsPlaying()) << "not played on awake unless authored so";
  source->Play();
  Frames(*a.world, 60 * 9);
  EXPECT_TRUE(source->IsPlaying());
  // 540 frames are 9 s; two rounds of the 4 s clip take 8 and leave 1.
  EXPECT_NEAR(source->time(), 1.0, 1e-3);
}

}  // namespace
