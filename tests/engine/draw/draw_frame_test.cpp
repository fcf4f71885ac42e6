/*
 * Each test writes a small scene as JSON, loads it into a World, has BuildDrawList turn it into a
 * DrawList, and reads the commands back: their shape, place in pixels, colour, pass and order. The
 * first group covers the world pass, the later ones the screen effects, shade, shake and flash.
 * Nothing is rendered. Tests change components or advance the clock with World::Frame, then build
 * again to see the result. Each rebuild overwrites the one list a Scene holds, so references and
 * pointers taken from it last only until the next Build.
 */
#include "engine/draw/draw_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/render/effects.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_types.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::CircleShape;
using engine::DrawCommand;
using engine::DrawList;
using engine::DrawPass;
using engine::FilmGrainShape;
using engine::ImageShape;
using engine::LineShape;
using engine::PolygonShape;
using engine::RectShape;
using engine::ShadeShape;
using engine::TextShape;
using engine::Vec2;
using engine::VignetteShape;
using testsupport::TempAssets;

// The clock step handed to World::Frame. The timed tests count in it: 24 steps make 0.4 s, and 19
// steps make about 0.317 s.
constexpr float kFrame = 1.0f / 60.0f;

// A world built from one scene file; the draw list is rebuilt on demand. The camera, when the
// scene has one, sits at (2, 1) with orthographic size 5: 192 pixels per unit on 1080x1920,
// world (2, 1) at the screen centre (540, 960).
struct Scene {
  // Declared before the world so that it is destroyed after it: members go in reverse order, and
  // the world is given this folder as its asset root.
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  // Reused by every Build, so a second Build changes what earlier references into it show.
  DrawList list;

  // The roots are JSON objects joined by commas, without the enclosing brackets, which are added
  // here. The extra file is written only if it has a name, and before the world loads anything.
  explicit Scene(const std::string& roots, const std::string& extraFile = {}, const std::string& extraText = {}) {
    assets.Write("Scenes/S.scene", R"({ "roots": [ )" + roots + " ] }");
    if (!extraFile.empty()) assets.Write(extraFile, extraText);
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
    // Registration comes before LoadScene because the scene text names its components by type, and
    // some scenes here use Canvas, RectTransform and Image.
    engine::ui::RegisterTypes(world->types());
    // EXPECT rather than ASSERT, because a googletest ASSERT returns from the function, which a
    // constructor does not allow. A failed load is therefore reported and the test body still
    // runs.
    EXPECT_TRUE(world->LoadScene("Scenes/S"));
  }
  // Returns the member itself, not a copy. Copy out any value that has to be compared with a later
  // build.
  const DrawList& Build() {
    engine::BuildDrawList(*world, list);
    return list;
  }
  // Precondition: the scene has an object of this name. The expectation prints the name when it
  // does not.
  engine::SceneObject& Find(std::string_view name) {
    engine::SceneObject* o = world->Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
};

constexpr const char* kCamera =
    R"({ "name": "Camera", "position": [2, 1], "components": [ { "type": "Camera", "orthographicSize": 5, "backgroundColor": "#102030" } ] })";

// Position is a JSON array as text, and fields are further JSON members without a leading comma.
// The comma is added only when there are fields, since a trailing one would make the scene invalid
// JSON.
std::string Sprite(const std::string& name, const std::string& position, const std::string& fields) {
  return R"({ "name": ")" + name + R"(", "position": )" + position + R"(, "components": [ { "type": "SpriteRenderer")" +
         (fields.empty() ? "" : ", " + fields) + " } ] }";
}

// Compares with a tolerance of a thousandth of a pixel on each axis, enough for float rounding in
// the camera transform.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// ---- world pass ----------------------------------------------------------------------------

TEST(DrawListWorld, ShapesGoThroughTheCamera) {
  // None of the sprites gives an order, so the commands come out in the order written here, and
  // the indices 0 to 4 below stand for A to E.
  Scene s(std::string(kCamera) + ", " + Sprite("A", "[2, 1]", R"("size": [1, 2], "color": "#FF0000")") + ", " +
          Sprite("B", "[3, 0]", R"("shape": "roundedRect", "size": [2, 1], "cornerRadius": 0.25)") + ", " +
          Sprite("C", "[2, 1]", R"("shape": "circle", "size": [0.5, 0.5])") + ", " +
          Sprite("D", "[0, 0]", R"("shape": "polygon", "points": [0, 0, 1, 0, 0, 1])") + ", " +
          Sprite("E", "[0, 0]", R"("shape": "line", "points": [0, 0, 1, 1], "lineWidth": 0.5)"));
  const DrawList& l = s.Build();
  EXPECT_EQ(l.clearColor, (engine::Color{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1})) << "the camera's background";
  ASSERT_EQ(l.commands().size(), 5u);

  const auto& a = std::get<RectShape>(l.commands()[0].shape);
  ExpectNear(a.center, {540, 960}, "the camera's point is the screen centre");
  ExpectNear(a.size, {192, 384}, "192 pixels per unit");
  EXPECT_EQ(a.radius, 0);
  EXPECT_EQ(l.commands()[0].color, (engine::Color{1, 0, 0, 1}));

  // B is at world (3, 0) and the camera at (2, 1), so it lands at (732, 1152). The corner radius
  // is scaled like a length: 0.25 units become 48 pixels.
  const auto& b = std::get<RectShape>(l.commands()[1].shape);
  ExpectNear(b.center, {540 + 192, 960 + 192}, "one unit right and one down from the camera");
  EXPECT_NEAR(b.radius, 0.25f * 192, 1e-3);

  const auto& c = std::get<CircleShape>(l.commands()[2].shape);
  ExpectNear(c.size, {96, 96}, "circle box");

  // A polygon command holds only a start index and a count; the points are in an array shared by
  // the whole list, hence the lookup through d.first. World (0, 0) is two units left of the camera
  // and one below it, giving (156, 1152).
  const auto& d = std::get<PolygonShape>(l.commands()[3].shape);
  ASSERT_EQ(d.count, 3u);
  ExpectNear(l.points()[d.first], {540 - 384, 960 + 192}, "polygon point 0 (world 0, 0)");
  ExpectNear(l.points()[d.first + 2], {540 - 384, 960}, "polygon point 2 (world 0, 1): y grows downwards");

  const auto& e = std::get<LineShape>(l.commands()[4].shape);
  EXPECT_EQ(e.count, 2u);
  // Line width is a world length too: 0.5 units times 192 gives 96 pixels.
  EXPECT_NEAR(e.width, 96, 1e-3);
  for (const DrawCommand& cmd : l.commands()) EXPECT_EQ(cmd.pass, DrawPass::World);
}

TEST(DrawListWorld, DefaultViewWithoutACamera) {
  Scene s(Sprite("A", "[1, 0]", ""));
  const DrawList& l = s.Build();
  ASSERT_EQ(l.commands().size(), 1u);
  // Orthographic size 5 on 1920 pixels: 192 per unit, the world origin at the centre.
  ExpectNear(std::get<RectShape>(l.commands()[0].shape).center, {540 + 192, 960}, "default view");
}

TEST(DrawListWorld, ParentsRotationScaleAndMirror) {
  // The child's local (1, 0) is doubled by the parent's scale to (2, 0), then turned by 90 degrees
  // to (0, 2), so it sits at world (2, 3), which is y = 576 on screen.
  Scene s(
      std::string(kCamera) + R"(, { "name": "P", "position": [2, 1], "rotation": 90, "scale": [2, 2], "children": [ )" +
      Sprite("Child", "[1, 0]", R"("size": [1, 0.5])") + R"( ] }, )" +
      R"({ "name": "M", "position": [2, 1], "scale": [-1, 1], "components": [ { "type": "SpriteRenderer", "shape": "image", "image": "a.png" } ] })");
  const DrawList& l = s.Build();
  ASSERT_EQ(l.commands().size(), 2u);
  const auto& r = std::get<RectShape>(l.commands()[0].shape);
  ExpectNear(r.center, {540, 960 - 2 * 192}, "turned a quarter counter-clockwise: local x points up");
  // The size stays in the box's own axes, with the turn carried separately in rotation: 1 by 0.5
  // units doubled is 384 by 192 pixels, not the two swapped.
  ExpectNear(r.size, {2 * 192, 192}, "scaled by the parent");
  EXPECT_NEAR(r.rotation, -90, 1e-3) << "counter-clockwise in the world is anticlockwise on screen";
  const auto& m = std::get<ImageShape>(l.commands()[1].shape);
  EXPECT_NEAR(m.size.x, -192, 1e-3) << "a mirrored image has a negative width";
  // The remainder accepts 0 as well as full turns. A mirror expressed as a rotation of 180 would
  // fail here, and it would also turn the picture upside down.
  EXPECT_NEAR(std::fmod(std::abs(m.rotation), 360.0f), 0, 1e-3) << "mirroring is not a half turn";
}

TEST(DrawListWorld, SortedByOrderTiesInTreeOrder) {
  // The mesh has order 1, so its body gets 1 + 2 = 3 and its shadow 1 - 3 = -2. The parts are
  // sorted one by one among the sprites: the shadow falls below Mid1 and Mid2 while the body is
  // above them.
  Scene s(Sprite("Top", "[0, 0]", R"("order": 5)") + ", " + Sprite("Back", "[0, 0]", R"("order": -10)") + ", " +
          Sprite("Mid1", "[0, 0]", R"("size": [1, 1])") + ", " + Sprite("Mid2", "[0, 0]", R"("size": [2, 2])") + ", " +
          R"({ "name": "Mesh", "components": [ { "type": "MeshRenderer", "order": 1, "parts": [
                 { "name": "body", "size": [1, 1], "order": 2 }, { "name": "shadow", "shape": "circle", "order": -3 } ] } ] })");
  const DrawList& l = s.Build();
  std::vector<int> orders;
  for (const DrawCommand& c : l.commands()) orders.push_back(c.order);
  EXPECT_EQ(orders, (std::vector<int>{-10, -2, 0, 0, 3, 5})) << "a part's order adds to its mesh's";
  EXPECT_TRUE(std::holds_alternative<CircleShape>(l.commands()[1].shape)) << "the mesh's shadow";
  // Mid1 and Mid2 share order 0 and are told apart by width, 1 and 2 units. This needs a stable
  // sort or a tie-break on tree position.
  EXPECT_NEAR(std::get<RectShape>(l.commands()[2].shape).size.x, 192, 1e-3) << "equal orders keep tree order: Mid1";
  EXPECT_NEAR(std::get<RectShape>(l.commands()[3].shape).size.x, 384, 1e-3) << "then Mid2";
}

TEST(DrawListWorld, OnlyActiveEnabledRenderersOutsideTheCanvas) {
  // Five ways to be left out: a disabled component, an inactive parent, a place under the Canvas,
  // a disabled mesh and a destroyed object. The counts take in the whole list, so a sprite
  // slipping into any other pass would show as well.
  Scene s(
      Sprite("Shown", "[0, 0]", "") + ", " + Sprite("Off", "[0, 0]", "") + ", " +
      R"({ "name": "Parent", "active": false, "children": [ )" + Sprite("Under", "[0, 0]", "") + " ] }, " +
      R"({ "name": "Role", "components": [ { "type": "MeshRenderer", "parts": [ { "size": [1, 1] }, { "shape": "circle" } ] } ] }, )" +
      R"({ "name": "Canvas", "tag": "Canvas", "components": [ { "type": "Canvas" } ], "children": [ )" +
      Sprite("Ui", "[0, 0]", "") + " ] }");
  s.Find("Off").GetComponent<engine::SpriteRenderer>()->SetEnabled(false);
  EXPECT_EQ(s.Build().commands().size(), 3u) << "Shown and the two mesh parts";
  s.Find("Role").GetComponent<engine::MeshRenderer>()->SetEnabled(false);  // vanishing into the end effect
  EXPECT_EQ(s.Build().commands().size(), 1u) << "a disabled mesh hides every part";
  // No Frame runs between Destroy and Build, so the builder has to leave the object out at once
  // and not wait for the next step.
  s.world->Destroy(s.Find("Shown"));
  EXPECT_EQ(s.Build().commands().size(), 0u) << "destroyed this frame: not drawn";
}

TEST(DrawListWorld, ColoursMultiplyAndTransparentIsSkipped) {
  // Eight hex digits carry alpha last: #FF808080 is full red, half green and blue, and alpha 0x80.
  Scene s(
      Sprite("A", "[0, 0]", R"("color": "#FF808080")") + ", " + Sprite("Clear", "[0, 0]", R"("color": "#FFFFFF00")") +
      R"(, { "name": "Mesh", "components": [ { "type": "MeshRenderer", "color": "#808080", "parts": [ { "color": "#FF0000" } ] } ] })");
  auto* a = s.Find("A").GetComponent<engine::SpriteRenderer>();
  // Red is 1 × 0.5 = 0.5. The material's alpha is 1, so the sprite's own 0x80 / 255, about 0.502,
  // comes through unchanged.
  a->material()->color = {0.5f, 1, 1, 1};
  const DrawList& l = s.Build();
  ASSERT_EQ(l.commands().size(), 2u) << "the fully transparent sprite is not drawn";
  EXPECT_NEAR(l.commands()[0].color.r, 0.5f, 1e-3) << "sprite colour times material colour";
  EXPECT_NEAR(l.commands()[0].color.a, 0x80 / 255.0f, 1e-3);
  // Index 1 is the mesh part because the clear sprite left no command. Red is 1 × 0x80 / 255, and
  // green stays 0 since the part has none.
  EXPECT_NEAR(l.commands()[1].color.r, 0x80 / 255.0f, 1e-3) << "part colour times mesh colour";
  EXPECT_NEAR(l.commands()[1].color.g, 0, 1e-3);
}

TEST(DrawListWorld, ImagesCarryTheMaterialsTextureOffset) {
  Scene s(Sprite("Bg", "[0, 0]",
                 R"("shape": "image", "image": "Textures/sky.png", "size": [20, 10], "textureOffset": [0.25, 0])") +
          ", " + Sprite("NoImage", "[0, 0]", R"("shape": "image")"));
  const DrawList& l = s.Build();
  ASSERT_EQ(l.commands().size(), 1u) << "an image sprite without an image draws nothing";
  const auto& img = std::get<ImageShape>(l.commands()[0].shape);
  // The command holds a handle to the texture's path, and the list that made it turns the handle
  // back into text.
  EXPECT_EQ(l.string(img.texture), "Textures/sky.png");
  // The sprite's textureOffset field is the starting offset; the lines below then change it
  // through the material.
  EXPECT_EQ(img.uvOffset, (Vec2{0.25f, 0}));
  auto mat = s.Find("Bg").GetComponent<engine::SpriteRenderer>()->material();
  mat->SetMainTextureOffset({0.5f, 0});  // what the scrolling background does every step
  mat->mainTextureScale = {2, 1};
  // Binding a reference is fine here because Build returns the Scene's own list and not a
  // temporary. The rebuild has replaced the commands, so img is not read again after this point.
  const auto& again = std::get<ImageShape>(s.Build().commands()[0].shape);
  EXPECT_EQ(again.uvOffset, (Vec2{0.5f, 0}));
  EXPECT_EQ(again.uvScale, (Vec2{2, 1}));
}

TEST(DrawListWorld, WorldLabelsAreTheirRunsInTenthsOfAUnit) {
  Scene s(
      std::string(kCamera) +
      R"(, { "name": "Title", "position": [2, 2], "components": [ { "type": "Text", "text": "Level <color=#FF0000>3</color>", "fontSize": 5, "color": "#FFFFFF" } ] })");
  const DrawList& l = s.Build();
  // All returns pointers to the commands of one shape and pass, in list order, so index 0 is the
  // text before the colour tag.
  auto runs = l.All<TextShape>(DrawPass::World);
  ASSERT_EQ(runs.size(), 2u) << "one command per styled run";
  const auto& a = std::get<TextShape>(runs[0]->shape);
  const auto& b = std::get<TextShape>(runs[1]->shape);
  EXPECT_EQ(l.string(a.text), "Level ");
  EXPECT_EQ(l.string(b.text), "3");
  EXPECT_EQ(runs[0]->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(runs[1]->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(a.align, engine::TextAlign::BaselineLeft);
  EXPECT_NEAR(a.fontSize, 5 * 0.1f * 192, 1e-3) << "fontSize 10 is one world unit";
  // Headless metrics: 7 code points of 2.5 font units, centred on the label; the baseline 1.875
  // below the middle (a line of 6.25 with its baseline 5 below its top). A font unit is 19.2 px.
  ExpectNear(a.position, {540 - 8.75f * 19.2f, 960 - 192 + 1.875f * 19.2f}, "the line starts left of the label");
  ExpectNear(b.position, {540 - 8.75f * 19.2f + 6 * 2.5f * 19.2f, a.position.y},
             "the second run after six code points");
}

TEST(DrawListWorld, LabelsDrawOverTheWorldsShapes) {
  // With one sort for shapes and labels together, the sprite's order of 100 would put it last. The
  // label gives no order and still comes after it.
  Scene s(Sprite("Top", "[0, 0]", R"("order": 100)") +
          R"(, { "name": "Title", "components": [ { "type": "Text", "text": "A" } ] })");
  const DrawList& l = s.Build();
  ASSERT_EQ(l.commands().size(), 2u);
  EXPECT_TRUE(std::holds_alternative<RectShape>(l.commands()[0].shape));
  EXPECT_TRUE(std::holds_alternative<TextShape>(l.commands()[1].shape)) << "whatever the shapes' order";
}

TEST(DrawListWorld, AuthoringMistakesAreContentErrors) {
  // The component is pasted into a prefab as its only one. The error is the path inside that
  // component, with array positions as numbers, followed by the complaint.
  struct Case {
    const char* component;
    const char* error;
  };
  // The ShadeOutside rows differ in what is wrong: two points only; five points whose third, (1,
  // 0.5), dents the outline inwards so the turning direction flips; and three points on one line,
  // which enclose no area.
  const Case cases[] = {
      {R"({ "type": "MeshRenderer", "parts": [ { "shape": "star" } ] })", "/parts/0/shape: expected \"rect\""},
      {R"({ "type": "MeshRenderer", "parts": [ { "size": [1, 1], "wobble": 1 } ] })", "/parts/0/wobble: unknown key"},
      {R"({ "type": "MeshRenderer", "parts": [ { "shape": "polygon", "points": [0, 0, 1, 1] } ] })",
       "/parts/0/points: a polygon needs 3 points"},
      {R"({ "type": "MeshRenderer", "parts": [ { "color": 7 } ] })", "/parts/0/color: expected a colour"},
      {R"({ "type": "SpriteRenderer", "shape": "line", "points": [0, 0, 1] })", "/points: expected pairs of numbers"},
      {R"({ "type": "Camera", "orthographicSize": 0 })", "/orthographicSize: expected a number above 0"},
      {R"({ "type": "ShadeOutside", "points": [0, 0, 1, 0] })", "/points: expected three or more points"},
      {R"({ "type": "ShadeOutside", "points": [0, 0, 2, 0, 1, 0.5, 2, 2, 0, 2] })",
       "/points: expected a convex polygon"},
      {R"({ "type": "ShadeOutside", "points": [0, 0, 1, 1, 2, 2] })", "/points: expected a polygon with an area"},
  };
  for (const Case& c : cases) {
    // Assets, world and log are new for each case, so a prefab or message from one row cannot
    // count for the next.
    TempAssets assets;
    assets.Write("Prefabs/X.prefab", std::string(R"({ "name": "X", "components": [ )") + c.component + " ] }");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    engine::World w(o);
    // Must exist before Instantiate, whose messages it records. Exactly one matching error is
    // expected, so a mistake reported twice fails as well.
    engine::LogCapture log;
    EXPECT_EQ(w.Instantiate("Prefabs/X"), nullptr) << c.component;
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.error), 1u) << c.component;
  }
}

// ---- screen effects --------------------------------------------------------------------------

constexpr const char* kEffects =
    R"({ "name": "RainPrefab2D", "components": [ { "type": "Rain2D", "intensity": 0.4 } ] },
  { "name": "GlobalVolume", "components": [ { "type": "PostVolume",
    "profile": { "Vignette": { "intensity": 0.5, "smoothness": 0.3 }, "FilmGrain": { "intensity": 0.3 } } } ] })";

// From 0.4 and 144 the rate is 360 streaks per unit of intensity. At 0.13 that makes 46.8, and the
// expected 47 shows it is not cut down to 46.
TEST(DrawListEffects, RainStreakCountFollowsIntensity) {
  struct Case {
    float intensity;
    int streaks;
  };
  const Case cases[] = {{0, 0}, {0.13f, 47}, {0.4f, 144}, {1, engine::kMaxRainStreaks}};
  Scene s(kEffects);
  auto* rain = s.Find("RainPrefab2D").GetComponent<engine::Rain2D>();
  for (const Case& c : cases) {
    rain->SetIntensity(c.intensity);
    // Rain is the only source of lines in the effects pass of this scene, so counting lines counts
    // streaks.
    EXPECT_EQ(static_cast<int>(s.Build().All<LineShape>(DrawPass::Effects).size()), c.streaks) << c.intensity;
  }
  EXPECT_LT(engine::RainFallSpeed(0.13f), engine::RainFallSpeed(0.4f)) << "heavier rain falls faster";
}

TEST(DrawListEffects, RainFallsBetweenFramesAndStopsWhenHidden) {
  Scene s(kEffects);
  // Follows the first point of the first streak. It returns the point by value, which lets two
  // builds be compared, and gives a zero point after a failed expectation when there is no rain.
  const auto streak = [&] {
    const DrawList& l = s.Build();
    auto lines = l.All<LineShape>(DrawPass::Effects);
    EXPECT_FALSE(lines.empty());
    return lines.empty() ? Vec2{} : l.points()[std::get<LineShape>(lines[0]->shape).first];
  };
  const Vec2 before = streak();
  s.world->Frame(kFrame);
  const Vec2 after = streak();
  // Screen y grows downwards, so falling makes this positive. The bounds below add half a pixel of
  // slack on either side.
  const float fall = after.y - before.y;
  // One frame of fall at this intensity: each streak between 0.8 and 1.2 of the speed (this
  // one is far from the bottom, so it does not wrap round to the top in one frame).
  EXPECT_GT(fall, engine::RainFallSpeed(0.4f) * 0.8f * kFrame - 0.5f);
  EXPECT_LT(fall, engine::RainFallSpeed(0.4f) * 1.2f * kFrame + 0.5f);
  EXPECT_LT(after.x, before.x) << "slanted by the wind";

  s.Find("RainPrefab2D").SetActive(false);  // the weather switch off
  EXPECT_TRUE(s.Build().All<LineShape>(DrawPass::Effects).empty());
}

TEST(DrawListEffects, EffectsComeAfterTheWorldInTheirOwnOrder) {
  Scene s(std::string(kEffects) + ", " + Sprite("A", "[0, 0]", R"("order": 100)"));
  const DrawList& l = s.Build();
  // Guards the fixed indices below, in particular n - 2, which would wrap round on an unsigned
  // size. The scene gives 147 commands: one sprite, 144 streaks, the vignette and the grain.
  ASSERT_GE(l.commands().size(), 4u);
  // The order of 100 counts only within the world pass; the passes themselves are not interleaved
  // by it.
  EXPECT_EQ(l.commands().front().pass, DrawPass::World) << "the world first, whatever its order";
  const std::size_t n = l.commands().size();
  EXPECT_TRUE(std::holds_alternative<LineShape>(l.commands()[1].shape)) << "rain right after the world";
  EXPECT_TRUE(std::holds_alternative<VignetteShape>(l.commands()[n - 2].shape));
  EXPECT_TRUE(std::holds_alternative<FilmGrainShape>(l.commands()[n - 1].shape));
}

TEST(DrawListEffects, VignetteFollowsIntensityWeightAndTheVolumesState) {
  Scene s(kEffects);
  engine::SceneObject& object = s.Find("GlobalVolume");
  auto* volume = object.GetComponent<engine::PostVolume>();
  engine::Vignette* v = nullptr;
  // TryGet fills in the pointer to the volume's own override, so values set through v show up in
  // the next build. ASSERT stops the test here, as v would otherwise stay null.
  ASSERT_TRUE(volume->profile().TryGet(v));
  // Rebuilds the list on each call. The pointer leads into that list and goes stale at the next
  // call, which is why every check asks again; null means no vignette was drawn.
  const auto vignette = [&]() -> const VignetteShape* {
    auto all = s.Build().All<VignetteShape>(DrawPass::Effects);
    return all.empty() ? nullptr : &std::get<VignetteShape>(all[0]->shape);
  };
  ASSERT_NE(vignette(), nullptr);
  EXPECT_NEAR(vignette()->intensity, 0.5f, 1e-6);
  EXPECT_NEAR(vignette()->smoothness, 0.3f, 1e-6);
  v->intensity.SetValue(0.1f);  // the main screen's fade
  EXPECT_NEAR(vignette()->intensity, 0.1f, 1e-6);
  volume->SetWeight(0.5f);
  // The weight scales the override's value: 0.1 × 0.5 = 0.05.
  EXPECT_NEAR(vignette()->intensity, 0.05f, 1e-6);
  v->intensity.SetValue(0);
  EXPECT_EQ(vignette(), nullptr) << "no darkening at intensity 0";
  // Back above zero, so that the missing vignette in the next checks comes from the object's state
  // and not from its intensity.
  v->intensity.SetValue(0.4f);
  object.SetActive(false);  // the hot-pixel switch off
  EXPECT_EQ(vignette(), nullptr);
  EXPECT_TRUE(s.Build().All<FilmGrainShape>(DrawPass::Effects).empty()) << "the whole volume goes";
  // Active again before the override is switched off, so the last check depends on v->active
  // alone. The intensity would otherwise be 0.4 × 0.5 = 0.2.
  object.SetActive(true);
  v->active = false;
  EXPECT_EQ(vignette(), nullptr) << "an inactive override";
}

TEST(DrawListEffects, AnOverrideAddedAtRunTimeShowsNothing) {
  Scene s(R"({ "name": "GlobalVolume", "components": [ { "type": "PostVolume" } ] })");
  // Add returns a reference to the override inside the profile, so it can still be changed after
  // it has been added.
  auto& added = s.Find("GlobalVolume").GetComponent<engine::PostVolume>()->profile().Add<engine::Vignette>();
  added.intensity.SetValue(0.8f);  // not in force
  EXPECT_TRUE(s.Build().All<VignetteShape>(DrawPass::Effects).empty());
  // SetValue changes only the number, while Override also puts it in force. Both calls pass 0.8,
  // so being in force is the only difference between the two builds.
  added.intensity.Override(0.8f);
  EXPECT_EQ(s.Build().All<VignetteShape>(DrawPass::Effects).size(), 1u);
}

TEST(DrawListEffects, FilmGrainIsAnimated) {
  Scene s(kEffects);
  // The seed comes from the world's clock or frame and not from the number of builds: two builds
  // without a Frame between them must agree, which keeps a repeated picture identical.
  const auto seed = [&] {
    auto all = s.Build().All<FilmGrainShape>(DrawPass::Effects);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? 0u : std::get<FilmGrainShape>(all[0]->shape).seed;
  };
  const std::uint32_t a = seed();
  EXPECT_EQ(seed(), a) << "the same frame, the same grain";
  s.world->Frame(kFrame);
  EXPECT_NE(seed(), a) << "a new frame, new grain";
  auto all = s.Build().All<FilmGrainShape>(DrawPass::Effects);
  EXPECT_NEAR(std::get<FilmGrainShape>(all[0]->shape).intensity, 0.3f, 1e-6);
}

// ---- shade, shake and flash -------------------------------------------------------------------

// A beam of light under the camera: a triangle from (2, 6) down to the street, shading outside it.
constexpr const char* kBeam =
    R"({ "name": "Beam", "position": [2, 1], "components": [ { "type": "ShadeOutside",
      "points": [0, 5, 2, -5, -2, -5], "color": "#00000040" } ] })";

TEST(DrawListEffects, TheShadeLiesOutsideItsPolygonOnScreenBeforeTheOtherEffects) {
  Scene s(std::string(kCamera) + ", " + kBeam + ", " + kEffects);
  const DrawList& l = s.Build();
  const auto shades = l.All<ShadeShape>(DrawPass::Effects);
  ASSERT_EQ(shades.size(), 1u);
  // Comparing addresses works because All returns pointers into the list's commands and not
  // copies.
  EXPECT_EQ(shades[0], &l.commands()[0]) << "first of the effects (the scene has no world shapes)";
  EXPECT_NEAR(shades[0]->color.a, 0x40 / 255.0f, 1e-6);
  const auto& shade = std::get<ShadeShape>(shades[0]->shape);
  // The points are relative to the object at (2, 1): local (0, 5) is world (2, 6) and lands at
  // (540, 0), and local (2, -5) is world (4, -4) and lands at (924, 1920). The beam thus spans the
  // full height of the screen.
  ASSERT_EQ(shade.count, 3u);
  // Through the camera: world (2, 6) is 5 units above the screen's centre, 192 pixels a unit.
  ExpectNear(l.points()[shade.first], {540, 960 - 5 * 192}, "the beam's top");
  ExpectNear(l.points()[shade.first + 1], {540 + 2 * 192, 960 + 5 * 192}, "its foot on the right");

  engine::SceneObject& beam = s.Find("Beam");
  beam.SetActive(false);  // the light off
  EXPECT_TRUE(s.Build().All<ShadeShape>(DrawPass::Effects).empty());
  // The object is switched on again first, so the second empty result can come only from the
  // disabled component.
  beam.SetActive(true);
  beam.GetComponent<engine::ShadeOutside>()->SetEnabled(false);  // the screen-effects switch off
  EXPECT_TRUE(s.Build().All<ShadeShape>(DrawPass::Effects).empty());
}

// The shake and the flash sit on the camera's object. The Label's image gives the Canvas pass a
// rectangle, which serves as the fixed mark for the shake and as the command above the flash.
constexpr const char* kShakyCamera =
    R"({ "name": "Camera", "position": [2, 1], "components": [ { "type": "Camera", "orthographicSize": 5 },
      { "type": "ScreenShake" }, { "type": "ScreenFlash" } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Label", "components": [ { "type": "RectTransform", "sizeDelta": [200, 50] }, { "type": "Image" } ] } ] })";

TEST(DrawListEffects, AShakeMovesTheWorldAndSettles) {
  Scene s(std::string(kShakyCamera) + ", " + Sprite("A", "[2, 1]", "") + ", " + kBeam);
  // The three lambdas build anew and return a point by value, so results from different frames can
  // be subtracted. Each takes the first match, which relies on the scene having one sprite, one
  // label and one beam.
  const auto world = [&] { return std::get<RectShape>(s.Build().All<RectShape>(DrawPass::World)[0]->shape).center; };
  const auto ui = [&] { return std::get<RectShape>(s.Build().All<RectShape>(DrawPass::Canvas)[0]->shape).center; };
  const auto beam = [&] {
    const DrawList& l = s.Build();
    return l.points()[std::get<ShadeShape>(l.All<ShadeShape>(DrawPass::Effects)[0]->shape).first];
  };
  // Taken before the shake starts; all later offsets are measured from these.
  const Vec2 still = world(), label = ui(), top = beam();
  auto* shake = s.Find("Camera").GetComponent<engine::ScreenShake>();
  shake->Shake(40, 0.4f);
  float most = 0;
  for (int frame = 0; frame < 24; ++frame) {  // 0.4 s
    s.world->Frame(kFrame);
    const Vec2 d = world() - still;
    // The limit is the strength on one axis and 0.7 of it on the other: 40 × 1.2207 is about 48.8
    // screen pixels, with a thousandth added for rounding.
    EXPECT_LE(std::hypot(d.x, d.y), 40 * std::sqrt(1 + 0.49f) * 1.001f) << "frame " << frame;
    // Upper limits alone would also pass if nothing moved, so the largest offset is kept and
    // checked after the loop.
    most = std::max(most, std::hypot(d.x, d.y));
    ExpectNear(beam() - top, d, "the shade moves with the world");
    ExpectNear(ui(), label, "the UI stays still");
  }
  EXPECT_GT(most, 10) << "it shook";
  // The loop ends right at 0.4 s, where rounding could leave the clock on either side; one more
  // step puts it clearly past the end.
  s.world->Frame(kFrame);
  ExpectNear(world(), still, "at rest once its time is over");

  // The same times give the same offsets, on every machine.
  const double t0 = s.world->time().time;
  shake->Shake(40, 0.4f);
  EXPECT_EQ(shake->Offset(t0 + 0.1), shake->Offset(t0 + 0.1));
  EXPECT_NE(shake->Offset(t0 + 0.1), shake->Offset(t0 + 0.15));
  // NaN compares false with everything, so a plain test for a strength of zero or less lets it
  // through, and the offset would spread it to every world position.
  shake->Shake(std::nanf(""), 0.4f);
  EXPECT_EQ(shake->Offset(t0 + 0.1), Vec2{}) << "a strength that is not a number is no shake";
}

TEST(DrawListEffects, AFlashFadesOverTheEffectsUnderTheUi) {
  Scene s(std::string(kShakyCamera) + ", " + kEffects);
  // In this scene the flash is the only rectangle in the effects pass, since rain, vignette and
  // grain have shapes of their own. The result points into the Scene's list, or is null when there
  // is no flash.
  const auto flash = [&]() -> const DrawCommand* {
    const DrawList& l = s.Build();
    for (const DrawCommand& c : l.commands())
      if (c.pass == DrawPass::Effects && std::holds_alternative<RectShape>(c.shape)) return &c;
    return nullptr;
  };
  EXPECT_EQ(flash(), nullptr) << "no flash before one is asked for";
  // Checked before any Frame runs, so the alpha must still be the full 0.5 that was asked for.
  s.Find("Camera").GetComponent<engine::ScreenFlash>()->Flash({1, 0.1f, 0.1f, 0.5f}, 0.3f);
  const DrawCommand* c = flash();
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->color.a, 0.5f, 1e-6);
  EXPECT_EQ(c->color.r, 1);
  const auto& rect = std::get<RectShape>(c->shape);
  ExpectNear(rect.center, {540, 960}, "over the whole screen");
  ExpectNear(rect.size, {1080, 1920}, "over the whole screen");
  // Reads the list without building it again: a rebuild would replace the commands c points into,
  // and the subtraction below needs both pointers in the same array.
  const DrawList& l = s.list;
  const auto at = static_cast<std::size_t>(c - l.commands().data());
  // Both neighbours are read below, so the flash may be neither the first nor the last command.
  ASSERT_GT(at, 0u);
  ASSERT_LT(at + 1, l.commands().size());
  EXPECT_TRUE(std::holds_alternative<FilmGrainShape>(l.commands()[at - 1].shape)) << "after the film grain";
  EXPECT_EQ(l.commands()[at + 1].pass, DrawPass::Canvas) << "under the UI";

  float last = 0.5f;
  for (int frame = 0; frame < 19; ++frame) {  // just past 0.3 s
    s.world->Frame(kFrame);
    const DrawCommand* now = flash();
    // The flash may vanish on the 18th step, which is 0.3 s give or take rounding, so a null ends
    // the loop without failing.
    if (!now) break;
    // Strictly less than the step before: a flash that held its strength and then cut out would
    // fail.
    EXPECT_LT(now->color.a, last) << "fading, frame " << frame;
    last = now->color.a;
  }
  EXPECT_EQ(flash(), nullptr) << "gone after 0.3 s";
}

}  // namespace
