/*
 * Checks screen effects at three levels: single parameters, the profile that holds them by kind,
 * and volumes built from prefab text. A parameter carries a value and a separate flag that says
 * whether it is in force, and much of the checking is about which operations touch which of the
 * two. The prefab tests write a template into a temporary folder, point a World at it and
 * instantiate it, then read the effects back through the PostVolume component. Bad templates are
 * judged by the null result and the one error caught by a LogCapture.
 */
#include "engine/render/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "engine/time/tween.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::FilmGrain;
using engine::Vignette;
using engine::VolumeProfile;
using testsupport::TempAssets;

TEST(EffectParams, IntensitiesAreClampedToZeroOne) {
  struct Case {
    float set, expect;
  };
  // Infinity is clamped like any large number and gives 1, but NAN is ignored, so the 0.3 set just
  // before each case remains.
  const Case cases[] = {{0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1}, {1, 1}, {0, 0}, {NAN, 0.3f}, {INFINITY, 1}};
  engine::World w;
  auto& rain = w.CreateObject("RainPrefab2D").AddComponent<engine::Rain2D>();
  Vignette vignette;
  for (const Case& c : cases) {
    rain.SetIntensity(0.3f);  // the value before: kept when the new one is not a number
    vignette.intensity.SetValue(0.3f);
    rain.SetIntensity(c.set);
    vignette.intensity.SetValue(c.set);
    EXPECT_EQ(rain.intensity(), c.expect) << c.set;
    EXPECT_EQ(vignette.intensity.value(), c.expect) << c.set;
  }
  EXPECT_FALSE(vignette.intensity.overrideState) << "setting a value does not put it in force";
  // Unlike SetValue, Override also raises the flag, and it clamps in the same way: 2 becomes 1.
  vignette.intensity.Override(2);
  EXPECT_TRUE(vignette.intensity.overrideState);
  EXPECT_EQ(vignette.intensity.value(), 1);
}

TEST(EffectParams, RainFollowsItsObjectsActiveState) {
  engine::World w;
  auto& parent = w.CreateObject("Effects");
  auto& rain = w.CreateObject("RainPrefab2D", &parent).AddComponent<engine::Rain2D>();
  EXPECT_TRUE(rain.visible());
  rain.SetIntensity(0.13f);
  // Only the parent is switched off, so the rain must take its visibility from the whole chain
  // above it and not just from its own object.
  parent.SetActive(false);
  EXPECT_FALSE(rain.visible());
  rain.SetIntensity(0.4f);
  parent.SetActive(true);
  EXPECT_TRUE(rain.visible());
  EXPECT_EQ(rain.intensity(), 0.4f) << "the last intensity set holds when shown again";
  // The component's own switch hides the rain even though its object and parent are active.
  rain.SetEnabled(false);
  EXPECT_FALSE(rain.visible());
}

TEST(VolumeProfiles, TryGetAndAddOnDemand) {
  VolumeProfile p;
  Vignette* v = nullptr;
  FilmGrain* g = nullptr;
  EXPECT_FALSE(p.TryGet(v));
  EXPECT_EQ(v, nullptr);
  Vignette& added = p.Add<Vignette>();
  EXPECT_FALSE(added.intensity.overrideState) << "added with none of its parameters in force";
  EXPECT_FALSE(added.smoothness.overrideState);
  EXPECT_FALSE(added.color.overrideState);
  EXPECT_TRUE(added.active);
  ASSERT_TRUE(p.TryGet(v));
  // TryGet hands out the stored effect itself, not a copy, so changes made through the pointer
  // reach the profile.
  EXPECT_EQ(v, &added);
  EXPECT_FALSE(p.TryGet(g)) << "kinds are kept apart";
  EXPECT_EQ(&p.Add<Vignette>(), &added) << "a second Add keeps the first";
  EXPECT_EQ(p.size(), 1u);
  // Passing true adds the effect with its intensity already in force, unlike the plain Add above.
  FilmGrain& grain = p.Add<FilmGrain>(true);
  EXPECT_TRUE(grain.intensity.overrideState);
  ASSERT_TRUE(p.TryGet(g));
  EXPECT_EQ(g, &grain);
  EXPECT_TRUE(p.Remove<Vignette>());
  EXPECT_FALSE(p.TryGet(v));
  EXPECT_FALSE(p.Remove<Vignette>());
}

// A world whose only template is a GlobalVolume with the given profile. The profile text is
// spliced into the JSON unquoted, so it must be a complete JSON value even when its content is
// meant to be rejected. The folder is declared before the world so that it is destroyed after it.
struct VolumeWorld {
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  explicit VolumeWorld(const std::string& profile) {
    assets.Write(
        "Prefabs/GlobalVolume.prefab",
        R"({ "name": "GlobalVolume", "components": [ { "type": "PostVolume", "profile": )" + profile + " } ] }");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
  }
};

TEST(VolumeProfiles, AuthoredProfilePutsGivenParametersInForce) {
  VolumeWorld vw(R"({ "Vignette": { "intensity": 0.4, "color": [1, 0, 0] }, "FilmGrain": { "active": false } })");
  engine::SceneObject* a = vw.world->Instantiate("Prefabs/GlobalVolume");
  engine::SceneObject* b = vw.world->Instantiate("Prefabs/GlobalVolume");
  ASSERT_TRUE(a && b);
  auto* volume = a->GetComponent<engine::PostVolume>();
  Vignette* v = nullptr;
  FilmGrain* g = nullptr;
  ASSERT_TRUE(volume->profile().TryGet(v));
  ASSERT_TRUE(volume->profile().TryGet(g));
  EXPECT_EQ(v->intensity.value(), 0.4f);
  EXPECT_TRUE(v->intensity.overrideState);
  EXPECT_TRUE(v->color.overrideState);
  // Smoothness is not named in the profile, so it is present but not in force; intensity and color
  // are in force because they are named.
  EXPECT_FALSE(v->smoothness.overrideState);
  EXPECT_FALSE(g->active);
  EXPECT_TRUE(volume->visible());

  // Each instance owns its profile.
  v->intensity.SetValue(0.9f);
  Vignette* other = nullptr;
  ASSERT_TRUE(b->GetComponent<engine::PostVolume>()->profile().TryGet(other));
  // Both instances began at 0.4, and a shared profile would show the 0.9 just written through the
  // first one.
  EXPECT_EQ(other->intensity.value(), 0.4f);

  // The vignette tweened through its parameter, as the main screen's fade does.
  vw.world->System<engine::Tweens>().Float([v] { return v->intensity.value(); },
                                           [v](float x) { v->intensity.SetValue(x); }, 0.1f, 1, volume->ref());
  // One second of world time carries the tween to its end, where the value must equal the target
  // exactly, not just come near it.
  vw.world->RunFor(1);
  EXPECT_EQ(v->intensity.value(), 0.1f);
  a->SetActive(false);
  EXPECT_FALSE(volume->visible());
}

TEST(VolumeProfiles, MalformedProfileIsReportedAndTheTemplateLoadsAsNothing) {
  struct Case {
    const char* profile;
    const char* where;
  };
  // Each expected text starts with the path to the faulty value inside the template, so an author
  // can find it. The entries are only the beginnings of messages, which is why they are searched
  // for and not compared whole.
  const Case cases[] = {
      {R"([])", "/components/0/profile: expected an object"},
      {R"({ "Bloom": {} })", "/components/0/profile/Bloom: unknown override"},
      {R"({ "Vignette": { "intensity": 1.5 } })", "/components/0/profile/Vignette/intensity: expected a number from"},
      {R"({ "Vignette": { "intensity": "x" } })", "/components/0/profile/Vignette/intensity: expected a number"},
      {R"({ "Vignette": { "color": [1] } })", "/components/0/profile/Vignette/color:"},
      {R"({ "FilmGrain": { "active": 1 } })", "/components/0/profile/FilmGrain/active: expected true or false"},
      {R"({ "FilmGrain": { "size": 1 } })", "/components/0/profile/FilmGrain/size: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    VolumeWorld vw(c.profile);
    // Capturing starts after the world is built, so the count covers only what Instantiate
    // reports.
    engine::LogCapture log;
    EXPECT_EQ(vw.world->Instantiate("Prefabs/GlobalVolume"), nullptr);
    // Exactly one error per fault. This is an ASSERT because the next line reads the first
    // captured line, which must exist.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(log.Lines()[0].text.find(c.where), std::string::npos) << log.Lines()[0].text;
  }
}

}  // namespace

namespace {

// Templates and volume profiles read colours through the one reader: the same forms work in both.
TEST(VolumeProfiles, ColoursTakeEveryFormInProfilesAsInTemplates) {
  // The three forms name one colour: the last hex pair, 33, is 51 in decimal, and 51 / 255 = 0.2,
  // the alpha written out in the other two.
  for (const char* colour : {R"("#FF000033")", "[1, 0, 0, 0.2]", R"({"r": 1, "g": 0, "b": 0, "a": 0.2})"}) {
    SCOPED_TRACE(colour);
    TempAssets assets;
    // The same colour text goes in twice, once for the sprite and once for the vignette, so a form
    // accepted in only one place fails here.
    assets.Write("Prefabs/Tinted.prefab",
                 std::string(R"({"components": [{"type": "SpriteRenderer", "color": )") + colour +
                     R"(}, {"type": "PostVolume", "profile": {"Vignette": {"color": )" + colour + "}}}]}");
    engine::World w(engine::WorldOptions{.assetRoots = {assets.root()}});
    engine::LogCapture log;
    engine::SceneObject* o = w.Instantiate("Prefabs/Tinted");
    ASSERT_NE(o, nullptr);
    // No line of any level is allowed, so a form that loads with a warning fails too.
    EXPECT_TRUE(log.Lines().empty());
    const engine::Color red{1, 0, 0, 0.2f};
    EXPECT_EQ(o->GetComponent<engine::SpriteRenderer>()->color, red);
    Vignette* v = nullptr;
    ASSERT_TRUE(o->GetComponent<engine::PostVolume>()->profile().TryGet(v));
    EXPECT_EQ(v->color.value, red);
  }
}

}  // namespace
