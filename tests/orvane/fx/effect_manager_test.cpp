/*
 * Checks how the EffectManager applies the profile's two switches, and later calls, to a
 * post-processing volume and the 2D rain. A test stores the switches, places the prefabs, obtains
 * the manager and runs one frame, in which the switches are applied. After that it changes
 * vignette, film grain or rain intensity, at once or through tweens that advance with world time.
 * The manager looks its objects up by name, so several tests leave them out, destroy them or
 * replace them, and count the logged errors.
 */
#include "orvane/fx/effect_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/render/effects.h"
#include "engine/scene/world.h"
#include "engine/time/tween.h"
#include "orvane/data/user_manager.h"
#include "orvane/register.h"
#include "tests/orvane/temp_data_dir.h"

namespace Orvane::EffectManagerTests {
namespace {

constexpr float kFrame = 1.0f / 60;

class EffectManagerTest : public ::testing::Test {
 protected:
  // data_ comes before world_ among the members, because the world's options need its path and the
  // directory has to outlast the world.
  EffectManagerTest()
      : world_(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                    .dataDir = data_.path()}) {
    RegisterTypes(world_.types());
  }

  // The switches as the settings screen leaves them in the profile.
  void Switches(bool weather, bool hotPixel) {
    UserManager::Instance().SetWeathValue(weather);
    UserManager::Instance().SetHotPixelValue(hotPixel);
  }
  engine::PostVolume& PlaceVolume() {
    engine::SceneObject* o = world_.Instantiate("Prefabs/Field/GlobalVolume");
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<engine::PostVolume>();
  }
  engine::Rain2D& PlaceRain() {
    engine::SceneObject* o = world_.Instantiate("Prefabs/Field/RainPrefab2D");
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<engine::Rain2D>();
  }
  // The reference leads to the override held in the volume's profile, not to a copy, so what is
  // read through it is the current value even while a tween runs.
  static engine::Vignette& VignetteOf(engine::PostVolume& v) {
    engine::Vignette* out = nullptr;
    EXPECT_TRUE(v.profile().TryGet(out));
    return *out;
  }
  // Creates the manager and runs its first frame.
  EffectManager& Start() {
    EffectManager& e = EffectManager::Instance();
    // The switches take effect in this frame, so the objects and the profile must be set up before
    // Start() is called.
    world_.Frame(kFrame);
    return e;
  }

  testing::TempDataDir data_;
  engine::World world_;
};

TEST_F(EffectManagerTest, TheFirstFrameAppliesBothSwitches) {
  struct Case {
    bool weather, hotPixel;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.weather) + std::to_string(c.hotPixel));
    // The switches are applied in a manager's first frame, so each combination needs a new world
    // with a new manager.
    engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                             .dataDir = data_.path()});
    RegisterTypes(world.types());
    UserManager::Instance().SetWeathValue(c.weather);
    UserManager::Instance().SetHotPixelValue(c.hotPixel);
    auto* volume = world.Instantiate("Prefabs/Field/GlobalVolume")->GetComponent<engine::PostVolume>();
    auto* rain = world.Instantiate("Prefabs/Field/RainPrefab2D")->GetComponent<engine::Rain2D>();
    engine::LogCapture log;
    // Called for its side effect: it creates the manager, which then takes part in the next frame.
    EffectManager::Instance();
    EXPECT_TRUE(volume->visible());  // nothing before the manager's first frame
    EXPECT_TRUE(rain->visible());
    world.Frame(kFrame);
    EXPECT_EQ(volume->visible(), c.hotPixel);
    EXPECT_EQ(rain->visible(), c.weather);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  }
}

// A missing volume ends the first frame's work before the rain is reached. Both switches are off,
// so rain that is still visible proves its switch was skipped, and the single error names only the
// volume.
TEST_F(EffectManagerTest, WithoutAVolumeTheFirstFrameChangesNothing) {
  Switches(false, false);
  engine::Rain2D& rain = PlaceRain();
  engine::LogCapture log;
  Start();
  EXPECT_TRUE(rain.visible());  // the rain's switch is not applied either
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"GlobalVolume\""), 1u);
}

// The reverse case differs: the volume is handled first, so missing rain costs one error but the
// volume is hidden all the same.
TEST_F(EffectManagerTest, WithoutRainTheFirstFrameStillAppliesTheVolumeSwitch) {
  Switches(false, false);
  engine::PostVolume& volume = PlaceVolume();
  engine::LogCapture log;
  Start();
  EXPECT_FALSE(volume.visible());
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"RainPrefab2D\""), 1u);
}

TEST_F(EffectManagerTest, TheHotPixelSwitchGatesTheVignetteAndFilmGrain) {
  struct Case {
    bool hotPixel;
    // With the switch on, t = 0.5 gives 1 - 0.5 * 0.5 = 0.75 of the way, hence 1 - 0.9 * 0.75 =
    // 0.325. With it off, the vignette stays at the 0.4 it has in the prefab.
    float atHalf;  // vignette 0.5 s into the main screen's fade
    float atEnd;
    bool grainActive;
  };
  // Full intensity at once, then 0.9 down over 1 s on the default ease (1 - (1 - t)^2).
  const Case cases[] = {{true, 1 - 0.9f * 0.75f, 0.1f, false}, {false, 0.4f, 0.4f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hotPixel);
    engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                             .dataDir = data_.path()});
    RegisterTypes(world.types());
    UserManager::Instance().SetHotPixelValue(c.hotPixel);
    auto* volume = world.Instantiate("Prefabs/Field/GlobalVolume")->GetComponent<engine::PostVolume>();
    EffectManager& effects = EffectManager::Instance();
    world.Frame(kFrame);
    EXPECT_EQ(volume->visible(), c.hotPixel);  // inactive from the manager's first frame
    // The form with two arguments sets the intensity at once. The next call also starts at 1, but
    // then moves to 0.1 over time.
    effects.SetVignetteByTween(true, 1);
    effects.SetVignetteByTween(true, 1, 0.1f);
    effects.SetFilmGrain(false);
    // Read before any time passes: 1 shows that the starting value is written by the call itself,
    // and 0.4 that a switched-off effect ignores the call.
    EXPECT_EQ(VignetteOf(*volume).intensity.value(), c.hotPixel ? 1.0f : 0.4f);
    // Ten steps of 0.05 s, which bring the tween to its halfway point.
    world.RunFor(0.5, 0.05f);
    EXPECT_NEAR(VignetteOf(*volume).intensity.value(), c.atHalf, 1e-3);
    // Brings the total to 1.1 s, past the end of the one-second tween.
    world.RunFor(0.6, 0.05f);
    EXPECT_FLOAT_EQ(VignetteOf(*volume).intensity.value(), c.atEnd);
    // The prefab's vignette is in force in both cases, unlike one the manager has to add itself.
    EXPECT_TRUE(VignetteOf(*volume).intensity.overrideState);
    engine::FilmGrain* grain = nullptr;
    ASSERT_TRUE(volume->profile().TryGet(grain));
    EXPECT_EQ(grain->active, c.grainActive);
    EXPECT_EQ(world.System<engine::Tweens>().activeCount(), 0u);
    // Switched on during play, the volume shows the vignette as it last was.
    effects.SetValumeShow(true);
    EXPECT_TRUE(volume->visible());
    EXPECT_FLOAT_EQ(VignetteOf(*volume).intensity.value(), c.atEnd);
  }
}

// The first argument is the trigger. With it false, neither the immediate form nor the tween may
// write, so after a full second the intensity is still the prefab's 0.4 and not 0.9 or 0.5.
TEST_F(EffectManagerTest, TheVignetteOnAnOffTriggerChangesNothing) {
  engine::PostVolume& volume = PlaceVolume();
  EffectManager& effects = Start();
  effects.SetVignetteByTween(false, 0.9f);
  effects.SetVignetteByTween(false, 0.5f, 0.9f);
  world_.RunFor(1);
  EXPECT_FLOAT_EQ(VignetteOf(volume).intensity.value(), 0.4f);
}

TEST_F(EffectManagerTest, WithTheWeatherOffTheRainKeepsItsIntensityUntilShownAgain) {
  engine::Rain2D& rain = PlaceRain();
  PlaceVolume();
  EffectManager& effects = Start();
  effects.SetRain2DIntensity(0.4f, 1);  // the boss shows up
  // The extra 0.1 s makes sure the one-second tween has written its final value.
  world_.RunFor(1.1);
  EXPECT_FLOAT_EQ(rain.intensity(), 0.4f);
  // The settings screen turns the weather off.
  UserManager::Instance().SetWeathValue(false);
  effects.SetRain2DShow(false);
  EXPECT_FALSE(rain.visible());
  effects.SetRain2DIntensity(0.13f, 0.5f);  // the boss withdraws
  effects.SetRain2DIntensity(0.13f, 1);     // the end of the level
  // The immediate form is ignored while the weather is off, just like the two tweens before it.
  effects.SetRain2DIntensity(0.9f);
  world_.RunFor(1.1);
  EXPECT_FLOAT_EQ(rain.intensity(), 0.4f);
  EXPECT_EQ(world_.System<engine::Tweens>().activeCount(), 0u);
  UserManager::Instance().SetWeathValue(true);
  effects.SetRain2DShow(true);
  EXPECT_TRUE(rain.visible());
  // The three calls made while the rain was hidden are dropped, not stored: it returns at 0.4,
  // neither at 0.13 nor at 0.9.
  EXPECT_FLOAT_EQ(rain.intensity(), 0.4f);
  effects.SetRain2DIntensity(0.9f);
  EXPECT_FLOAT_EQ(rain.intensity(), 0.9f);
}

TEST_F(EffectManagerTest, ANewRainTweenLeavesARunningOneToFinish) {
  engine::Rain2D& rain = PlaceRain();
  PlaceVolume();
  EffectManager& effects = Start();
  effects.SetRain2DIntensity(0.4f, 1);
  world_.RunFor(0.1);
  effects.SetRain2DIntensity(0.13f, 0.5f);
  // This brings the clock to 0.65 s. The second tween began at 0.1 s and was due at 0.6 s, while
  // the first runs until 1 s.
  world_.RunFor(0.55);
  // The shorter tween has ended at its target; the first writes on and ends at its own.
  EXPECT_GT(rain.intensity(), 0.13f);
  // At 1.15 s both are over, and 0.4 remains because the tween that ends last decides the value,
  // not the one started last.
  world_.RunFor(0.5);
  EXPECT_FLOAT_EQ(rain.intensity(), 0.4f);
}

TEST_F(EffectManagerTest, ARainTweenWritesThroughTheLookupAtEveryStep) {
  engine::Rain2D& first = PlaceRain();
  PlaceVolume();
  EffectManager& effects = Start();
  effects.SetRain2DIntensity(0.4f, 1);
  world_.RunFor(0.3);
  // Copied now, because the rain it comes from is destroyed next. It is later compared with 0.4 to
  // prove that the tween was still under way.
  const float reached = first.intensity();
  world_.Destroy(first.object());
  // One frame passes with no rain in the world, and the tween has to survive it to reach the
  // replacement.
  world_.Frame(kFrame);
  engine::Rain2D& second = PlaceRain();
  world_.RunFor(1);
  EXPECT_LT(reached, 0.4f);
  // The replacement was never passed to the tween, so it can only arrive at 0.4 if each step looks
  // the rain up anew.
  EXPECT_FLOAT_EQ(second.intensity(), 0.4f);
}

TEST_F(EffectManagerTest, AProfileWithoutOverridesGetsThemAddedOnceWithNothingInForce) {
  engine::SceneObject& o = world_.CreateObject("GlobalVolume");
  engine::PostVolume& volume = o.AddComponent<engine::PostVolume>();
  EffectManager& effects = Start();
  // The manager's first frame alone adds nothing to an empty profile; an override appears only
  // when a call needs it.
  ASSERT_EQ(volume.profile().size(), 0u);
  effects.SetVignetteByTween(true, 0.7f);
  ASSERT_EQ(volume.profile().size(), 1u);
  engine::Vignette* added = nullptr;
  ASSERT_TRUE(volume.profile().TryGet(added));
  EXPECT_FLOAT_EQ(added->intensity.value(), 0.7f);
  // The value is stored, but the override flags stay off, so adding the vignette does not put it
  // in force.
  EXPECT_FALSE(added->intensity.overrideState);
  EXPECT_FALSE(added->smoothness.overrideState);
  EXPECT_EQ(effects.GlobalVignette(), added);
  effects.SetVignetteByTween(true, 0.5f, 0.2f);
  // This tween is over within 0.6 s, whereas the one from 1 to 0.1 in the earlier test is still
  // halfway at 0.5 s. The length therefore depends on the call and is not a fixed second.
  world_.RunFor(0.6);
  EXPECT_FLOAT_EQ(added->intensity.value(), 0.2f);
  // Still one entry: the second call reused the vignette instead of adding another.
  EXPECT_EQ(volume.profile().size(), 1u);

  effects.SetFilmGrain(false);
  // The film grain is a separate override, so it makes the second entry. Switching it on again
  // below must not make a third.
  ASSERT_EQ(volume.profile().size(), 2u);
  engine::FilmGrain* grain = nullptr;
  ASSERT_TRUE(volume.profile().TryGet(grain));
  EXPECT_FALSE(grain->active);
  EXPECT_FALSE(grain->intensity.overrideState);
  EXPECT_EQ(effects.FlobalFilmGrain(), grain);
  effects.SetFilmGrain(true);
  EXPECT_TRUE(grain->active);
  EXPECT_EQ(volume.profile().size(), 2u);
}

TEST_F(EffectManagerTest, AMissingObjectIsReportedOnceUntilItIsFound) {
  struct Case {
    const char* object;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*use)(EffectManager&);
    // In the rain case the first frame reports the missing volume, and the calls then report the
    // rain: two errors. In the volume case the first frame stops at the volume and never gets to
    // the rain, so there is just one.
    std::size_t otherErrors;  // the first frame reports a missing volume
  };
  const Case cases[] = {
      {"GlobalVolume",
       [](EffectManager& e) {
         e.SetVignetteByTween(true, 1);
         e.SetVignetteByTween(true, 1, 0.1f);
         e.SetFilmGrain(true);
         e.SetValumeShow(true);
       },
       0},
      {"RainPrefab2D",
       [](EffectManager& e) {
         e.SetRain2DIntensity(0.4f, 1);
         e.SetRain2DIntensity(0.4f);
         e.SetRain2DShow(true);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // The messages carry the object's name in quotes, so this text singles out the errors about
    // this case's object.
    const std::string quoted = std::string("\"") + c.object + "\"";
    engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_FIXTURES "/game", ORVANE_FIXTURES "/stub-panels"},
                                             .dataDir = data_.path()});
    RegisterTypes(world.types());
    // Objects of both names without their effect component count as missing too.
    engine::SceneObject& placeholder = world.CreateObject(c.object);
    engine::LogCapture log;
    EffectManager& effects = EffectManager::Instance();
    world.Frame(kFrame);
    // Three rounds of calls, so a report repeated for each call or each round would show in the
    // count.
    for (int i = 0; i < 3; ++i) c.use(effects);
    world.RunFor(0.5);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u + c.otherErrors);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, quoted), 1u);
    // Tweens asked for while the object is missing must not linger and keep searching for it.
    EXPECT_EQ(world.System<engine::Tweens>().activeCount(), 0u);
    // Once placed it is used without complaint; lost again, it is reported once more.
    world.Destroy(placeholder);
    world.Frame(kFrame);
    engine::SceneObject* placed = world.Instantiate(std::string("Prefabs/Field/") + c.object);
    ASSERT_NE(placed, nullptr);
    for (int i = 0; i < 3; ++i) c.use(effects);
    // Lets the one-second tweens finish before the object is taken away again.
    world.RunFor(1.1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u + c.otherErrors);
    world.Destroy(*placed);
    world.Frame(kFrame);
    for (int i = 0; i < 3; ++i) c.use(effects);
    world.RunFor(0.5);
    // Finding the object in between re-armed the report, so losing it adds exactly one error. In
    // the rain case the volume was never placed and is not reported again: 2 + 1 = 3.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u + c.otherErrors);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, quoted), 2u);
  }
}

}  // namespace
}  // namespace Orvane::EffectManagerTests
