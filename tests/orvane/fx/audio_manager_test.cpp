/*
 * Checks the music control against a real world whose audio device is silent but counts the calls
 * it gets. The fixture gives the device a reference to its own totals, so a test can drive the
 * AudioManager, let world time pass and compare the totals with what the audio source reports. The
 * manager finds its source through an object named MusicRoot, so a test places that prefab before
 * it expects music. The remaining tests cover a source that is absent, which is logged once, and
 * one that is destroyed and replaced.
 */
#include "orvane/fx/audio_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/data/user_manager.h"
#include "orvane/register.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane::AudioManagerTests {
namespace {

// The silent device, counting what the game asks of it.
class CountingDevice : public engine::SilentAudioDevice {
 public:
  // The order of the fields matters: the expected rows fill them by position, so {1, 1, 2, 1, 0}
  // means one load, one play, two pauses, one resume and no stop.
  struct Counts {
    int loads = 0, plays = 0, pauses = 0, resumes = 0, stops = 0;
    // Comparing all five totals makes a row fail on a call nobody expected too, such as a stop
    // where a pause was due.
    friend bool operator==(const Counts&, const Counts&) = default;
  };
  // The totals live outside the device because the world takes ownership of it through a
  // unique_ptr, while the test still has to read them.
  explicit CountingDevice(Counts& counts) : counts_(counts) {}
  std::shared_ptr<engine::AudioClip> LoadClip(const std::filesystem::path& file) override {
    ++counts_.loads;
    // Each override counts first and then forwards, so clips, voices and playing time behave as on
    // the plain silent device.
    return SilentAudioDevice::LoadClip(file);
  }
  engine::VoiceId Play(const engine::AudioClip& clip, bool loop, float volume, double from) override {
    ++counts_.plays;
    return SilentAudioDevice::Play(clip, loop, volume, from);
  }
  void Pause(engine::VoiceId v) override {
    ++counts_.pauses;
    SilentAudioDevice::Pause(v);
  }
  void Resume(engine::VoiceId v) override {
    ++counts_.resumes;
    SilentAudioDevice::Resume(v);
  }
  void Stop(engine::VoiceId v) override {
    ++counts_.stops;
    SilentAudioDevice::Stop(v);
  }

 private:
  Counts& counts_;
};

// Lets a failed comparison print the totals by name.
std::ostream& operator<<(std::ostream& os, const CountingDevice::Counts& c) {
  return os << "{loads " << c.loads << ", plays " << c.plays << ", pauses " << c.pauses << ", resumes " << c.resumes
            << ", stops " << c.stops << "}";
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // data_ is declared ahead of world_, so its path is ready for the world's options and the
  // directory is removed only after the world is gone.
  AudioManagerTest()
      : world_(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                    .dataDir = data_.path()}) {
    RegisterTypes(world_.types());
    // The device is swapped in before a test touches the music, so the totals start at zero and
    // include the first load.
    world_.System<engine::Audio>().SetDevice(std::make_unique<CountingDevice>(counts_));
  }

  engine::AudioSource& PlaceMusicRoot() {
    engine::SceneObject* root = world_.Instantiate("Prefabs/Field/MusicRoot");
    EXPECT_NE(root, nullptr);
    return *root->GetComponent<engine::AudioSource>();
  }
  AudioManager& Audio() { return AudioManager::Instance(); }

  testing::TempDataDir data_;
  engine::World world_;
  CountingDevice::Counts counts_;
};

// All rows act on one source in one world, so each builds on the state the previous one left. A
// row inserted in the middle shifts the totals of those after it.
TEST_F(AudioManagerTest, TheMusicSwitchPlaysPausesAndResumes) {
  enum class Action { Off, On, PlayBGM, SwitchOffInProfile, SwitchOnInProfile };
  struct Row {
    Action action;
    CountingDevice::Counts counts;  // totals after the action
    bool playing;
    bool hasClip;
  };
  // Music starts never played; the clip is loaded by the first play and kept.
  const Row rows[] = {
      {Action::Off, {}, false, false},                              // never started: nothing
      {Action::On, {1, 1, 0, 0, 0}, true, true},                    // loads "bgm" and plays
      {Action::On, {1, 1, 0, 0, 0}, true, true},                    // already playing
      {Action::PlayBGM, {1, 1, 0, 0, 0}, true, true},               // switch on, playing: no restart
      {Action::Off, {1, 1, 1, 0, 0}, false, true},                  // pauses
      {Action::Off, {1, 1, 1, 0, 0}, false, true},                  // not playing: left alone
      {Action::On, {1, 1, 1, 1, 0}, true, true},                    // resumes, no second load
      {Action::SwitchOffInProfile, {1, 1, 1, 1, 0}, true, true},
      {Action::PlayBGM, {1, 1, 2, 1, 0}, false, true},              // the profile's switch applies
      {Action::SwitchOnInProfile, {1, 1, 2, 1, 0}, false, true},
      {Action::PlayBGM, {1, 1, 2, 2, 0}, true, true},
  };
  engine::AudioSource& source = PlaceMusicRoot();
  EXPECT_EQ(source.clip(), nullptr);
  engine::LogCapture log;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& r = rows[i];
    switch (r.action) {
      case Action::Off: Audio().Music_PlayOrStor(false); break;
      case Action::On: Audio().Music_PlayOrStor(true); break;
      case Action::PlayBGM: Audio().PlayBGM(); break;
      // Writing the profile does not touch the music by itself: the pause count stays at 1 here
      // and rises to 2 only with the PlayBGM of the next row.
      case Action::SwitchOffInProfile: UserManager::Instance().SetMusicValue(false); break;
      case Action::SwitchOnInProfile: UserManager::Instance().SetMusicValue(true); break;
    }
    // Time passes before the comparison so that calls made in a later frame are counted as well.
    world_.RunFor(0.25);
    EXPECT_EQ(counts_, r.counts);
    EXPECT_EQ(source.IsPlaying(), r.playing);
    // An assertion rather than an expectation, since the name check below would otherwise
    // dereference a null clip.
    ASSERT_EQ(source.clip() != nullptr, r.hasClip);
    if (r.hasClip) {
      EXPECT_EQ(source.clip()->name, "bgm");
    }
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(AudioManagerTest, PlayBGMWhilePlayingDoesNotRestartTheMusic) {
  engine::AudioSource& source = PlaceMusicRoot();
  Audio().PlayBGM();
  world_.RunFor(0.5);
  const double at = source.time();
  // The bound sits below the 0.5 s that were run, to leave room for the frames around the start.
  EXPECT_GT(at, 0.4);
  const auto clip = source.clip();
  Audio().PlayBGM();
  // No frame runs between the two readings, so the position must match exactly.
  EXPECT_EQ(source.time(), at);
  EXPECT_EQ(source.clip(), clip);
  EXPECT_TRUE(source.IsPlaying());
  world_.RunFor(0.75);  // the source loops: still playing past the clip's one second
  EXPECT_TRUE(source.IsPlaying());
}

// The checks fall at 0.9 s, 1.1 s and 3.1 s. The callback is due between the first two, and the
// last wait spans two more lengths of the looping clip to show that it is not called on every
// loop.
TEST_F(AudioManagerTest, PlayBGMWithACallbackCallsItOnceAfterTheClipLength) {
  PlaceMusicRoot();
  int calls = 0;
  Audio().PlayBGM([&] { ++calls; });  // loads the one-second clip first
  world_.RunFor(0.9);
  EXPECT_EQ(calls, 0);
  world_.RunFor(0.2);
  EXPECT_EQ(calls, 1);
  world_.RunFor(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(AudioManagerTest, WithoutAMusicSourceTheMusicDoesNothingAndSaysSoOnce) {
  struct Case {
    const char* name;
    bool placeObject;  // an object "MusicRoot" without an AudioSource
    const char* error;
  };
  for (const Case c : {Case{"no object", false, "no active scene object \"MusicRoot\""},
                       Case{"no source", true, "\"MusicRoot\" has no AudioSource"}}) {
    SCOPED_TRACE(c.name);
    // Each case builds its own world beside the fixture's and expects AudioManager::Instance() to
    // serve this newer one.
    engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                             .dataDir = data_.path()});
    RegisterTypes(world.types());
    // Kept so that the bare object can be removed later; null in the case that places nothing.
    engine::SceneObject* bare = c.placeObject ? &world.CreateObject("MusicRoot") : nullptr;
    engine::LogCapture log;
    int calls = 0;
    AudioManager::Instance().PlayBGM([&] { ++calls; });
    AudioManager::Instance().Music_PlayOrStor(true);
    AudioManager::Instance().Music_PlayOrStor(false);
    AudioManager::Instance().PlayBGM();
    // Longer than the one-second clip, so a callback scheduled in spite of the missing source
    // would have fired by now.
    world.RunFor(1.5);
    EXPECT_EQ(calls, 0);
    // The total and the count by text are both 1, so the expected message is the only error,
    // although four calls ran into the missing source.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1u);
    // Once the content is there the music plays, without further complaint.
    if (bare) world.Destroy(*bare);
    // The frame separates the removal of the bare object from the arrival of the real one, so that
    // two objects of the same name do not compete in the lookup.
    world.Frame(1.0f / 60);
    world.Instantiate("Prefabs/Field/MusicRoot");
    AudioManager::Instance().PlayBGM();
    EXPECT_TRUE(AudioManager::Instance().MusicSource()->IsPlaying());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  }
}

TEST_F(AudioManagerTest, ADestroyedMusicRootIsLookedUpAgain) {
  engine::AudioSource& first = PlaceMusicRoot();
  EXPECT_EQ(Audio().MusicSource(), &first);
  world_.Destroy(first.object());
  world_.Frame(1.0f / 60);
  engine::AudioSource& second = PlaceMusicRoot();
  Audio().Music_PlayOrStor(true);
  // Comparing addresses shows that the manager let go of the source it had already handed out. The
  // reference first must not be used after the destruction.
  EXPECT_EQ(Audio().MusicSource(), &second);
  EXPECT_TRUE(second.IsPlaying());
}

}  // namespace
}  // namespace Orvane::AudioManagerTests
