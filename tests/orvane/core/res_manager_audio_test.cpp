/*
 * Checks how ResManager loads audio clips by name, from a world whose asset roots are a temporary
 * overlay and two fixture folders. A successful load returns the clip and also passes it to the
 * optional callback before returning; a failed one returns null, skips the callback and logs a
 * single error. The fixture writes the overlay's files before each test body runs, and log
 * captures opened around the loads show which lines they cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/temp_assets.h"

namespace Orvane::ResManagerAudioTests {
namespace {

namespace fs = std::filesystem;
using Clip = std::shared_ptr<engine::AudioClip>;

class ResManagerAudioTest : public ::testing::Test {
 protected:
  ResManagerAudioTest()
      : world_(engine::WorldOptions{
            .assetRoots = {overlay_.root(), ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"}}) {
    // The nested clip is a byte copy of bgm.wav, which is why both names expect a length of 1.0.
    // The broken file exists but can't be decoded, unlike a name with no file at all.
    const auto wav = testing::ReadBytes(fs::path(ORVANE_FIXTURES) / "game" / "Audio" / "bgm.wav");
    overlay_.WriteBytes("Audio/Jingles/win.wav", wav);
    overlay_.Write("Audio/broken.wav", "RIFF, but not a sound");
  }
  ResManager& res() { return ResManager::Instance(); }

  // Must stay declared before world_, whose initializer reads overlay_.root(); members are
  // constructed in declaration order and destroyed in reverse.
  testsupport::TempAssets overlay_;
  engine::World world_;
};

TEST_F(ResManagerAudioTest, TheClipIsNamedAfterTheRequestAndHandedOverBeforeReturning) {
  struct Case {
    const char* name;
    double length;
  };
  for (const Case c : {Case{"bgm", 1.0}, Case{"Jingles/win", 1.0}}) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    Clip handed;
    int calls = 0;
    Clip returned = res().LoadAudioClip(c.name, [&](const Clip& clip) {
      ++calls;
      handed = clip;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed, returned);
    EXPECT_EQ(handed->name, c.name);  // not the file's base name
    EXPECT_DOUBLE_EQ(handed->length, c.length);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(ResManagerAudioTest, WithoutACallbackTheClipIsOnlyLoaded) {
  engine::LogCapture log;
  Clip clip = res().LoadAudioClip("bgm");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "bgm");
  EXPECT_EQ(res().LoadAudioClip("bgm"), clip);  // the same clip while it is held
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResManagerAudioTest, AMissingOrUnusableClipDeliversNothingWithOneErrorLine) {
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case c : {Case{"nope", "No audio clip at Audio/nope"}, Case{"broken", "broken.wav"}}) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    int calls = 0;
    EXPECT_EQ(res().LoadAudioClip(c.name, [&](const Clip&) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Together with the total above, this proves that the one error is the expected one.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1u);
  }
}

}  // namespace
}  // namespace Orvane::ResManagerAudioTests
