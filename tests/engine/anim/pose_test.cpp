/*
 * Drives a prefab holding an Animator and a Poses component through its states and checks what
 * ends up in the draw list. The first three tests work through one fixture: they set animator
 * parameters, step frames and read the shapes back in screen pixels, where y grows downwards.
 * Drawing is part of the state under test, because a blend carries on from the pose drawn in the
 * frame before. The last test needs no drawing; it loads faulty prefabs and checks the log lines
 * and whether an instance comes out.
 */
#include "engine/anim/pose.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/draw/draw_frame.h"
#include "engine/render/render.h"
#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using engine::DrawList;
using engine::RectShape;
using testsupport::TempAssets;

// Twelve such frames make up the 0.2 s blend of the prefab, so 6 frames are half of it and 20
// (0.33 s) are well past its end.
constexpr float kFrame = 1.0f / 60.0f;

// A character: idle, running while not held, held while the finger is down. Run leans it over
// and lifts it a unit; held squashes and greys it and shows its hands. 192 pixels per unit; the
// character stands at the world origin, the screen centre (540, 960).
constexpr const char* kRole = R"({ "name": "Role", "components": [
  { "type": "Animator", "controller": {
      "parameters": [ { "name": "isDown", "type": "bool", "default": false }, { "name": "go", "type": "bool" } ],
      "default": "idle", "states": [ "idle", "run", "held" ],
      "transitions": [
        { "from": "idle", "to": "run", "conditions": [ { "bool": "go" } ] },
        { "from": "run", "to": "held", "conditions": [ { "bool": "isDown" } ] },
        { "from": "held", "to": "run", "conditions": [ { "bool": "isDown", "equals": false } ] } ] } },
  { "type": "Poses", "blend": 0.2, "states": {
      "run": { "offset": [0, 1], "rotation": 90 },
      "held": { "scale": [1, 0.5], "color": "#808080", "show": [ "Hands" ] } } },
  { "type": "MeshRenderer", "size": [1, 1] },
  { "type": "BoxCollider2D", "size": [1, 1], "isTrigger": true } ],
  "children": [
    { "name": "Hands", "components": [ { "type": "SpriteRenderer", "shape": "circle", "order": 1 } ] },
    { "name": "Feet", "components": [ { "type": "SpriteRenderer", "order": 2 } ] } ] })";

// Owns the world and the files it loads from. The assets are declared before the world so that
// they are destroyed after it; role and animator are plain pointers to objects of the world and
// die with it.
struct Role {
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::SceneObject* role = nullptr;
  engine::Animator* animator = nullptr;
  DrawList list;

  Role() {
    assets.Write("Prefabs/Role.prefab", kRole);
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
    role = world->Instantiate("Prefabs/Role");
    EXPECT_NE(role, nullptr);
    animator = role->GetComponent<engine::Animator>();
  }
  // One frame, drawn.
  const DrawList& Step() {
    // The list must be built after every frame, even where a test does not look at it: a frame
    // left undrawn makes the next pose appear without a blend.
    world->Frame(kFrame);
    engine::BuildDrawList(*world, list);
    return list;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // The mesh: the rectangle of order 0.
  const RectShape& Body() const {
    // The children have orders 1 and 2, so order 0 picks out the mesh alone. The reference points
    // into the list and holds only until the next Step rebuilds it.
    for (const auto& c : list.commands())
      if (c.order == 0) return std::get<RectShape>(c.shape);
    ADD_FAILURE() << "no body drawn";
    static const RectShape none;
    return none;
  }
  bool HandsShown() const {
    // Hands is the one circle in the prefab; mesh and feet are rectangles.
    for (const auto& c : list.commands())
      if (std::holds_alternative<engine::CircleShape>(c.shape)) return true;
    return false;
  }
};

TEST(Poses, StatePoseMovesTurnsScalesAndTintsWhatIsDrawn) {
  Role r;
  r.Step();
  EXPECT_NEAR(r.Body().center.y, 960, 1e-3) << "idle has no entry: the rest pose";
  EXPECT_FALSE(r.HandsShown()) << "a child some state shows is hidden in the others";
  EXPECT_EQ(r.list.commands().size(), 2u) << "body and feet";

  r.animator->SetBool("go", true);
  r.Steps(20);  // past the 0.2 s blend
  ASSERT_EQ(r.animator->CurrentState(), "run");
  // One unit up is 192 pixels less in y, so the centre goes from 960 to 768.
  EXPECT_NEAR(r.Body().center.y, 960 - 192, 1e-2) << "lifted one unit";
  // The authored 90 comes out as -90 because the screen's y axis points the other way.
  EXPECT_NEAR(r.Body().rotation, -90, 1e-2) << "leaning a quarter turn";
  EXPECT_EQ(r.role->transform().position(), (engine::Vec3{0, 0, 0})) << "the transform, and the collider, stay put";

  // "go" stays true, but no transition leads from run back to idle, so only "isDown" matters from
  // here on.
  r.animator->SetBool("isDown", true);
  r.Step();
  ASSERT_EQ(r.animator->CurrentState(), "held");
  EXPECT_TRUE(r.HandsShown()) << "shown children switch at once";
  r.Steps(20);
  // The mesh is 1 unit, 192 pixels, high; the scale of 0.5 leaves 96.
  EXPECT_NEAR(r.Body().size.y, 96, 1e-2) << "squashed to half height";
  EXPECT_NEAR(r.list.commands()[0].color.r, 0x80 / 255.0f, 1e-3) << "the tint reaches the mesh";
  for (const auto& c : r.list.commands()) EXPECT_NEAR(c.color.g, 0x80 / 255.0f, 1e-3) << "and every child below it";
}

TEST(Poses, ChangesOfStateBlendOverTheBlendTime) {
  Role r;
  r.Step();
  r.animator->SetBool("go", true);
  r.Step();  // the transition: no time in the new state yet
  EXPECT_NEAR(r.Body().center.y, 960, 1e-2) << "the blend starts from what was drawn";
  r.Steps(6);  // 0.1 s of the 0.2 s blend
  EXPECT_NEAR(r.Body().center.y, 960 - 96, 1e-2) << "half way";
  EXPECT_NEAR(r.Body().rotation, -45, 1e-2);

  // Back and forth within a blend: the next blend starts where the drawing is now.
  r.animator->SetBool("isDown", true);
  r.Step();
  // A blend that began at the full run pose would show 960 - 192 here.
  EXPECT_NEAR(r.Body().center.y, 960 - 96, 1e-2) << "from the half-way pose, not from the run pose";
  r.Steps(6);
  // The offset was 0.5 units when this blend began; half of the way to 0 leaves 0.25 units, or 48
  // pixels.
  EXPECT_NEAR(r.Body().center.y, 960 - 48, 1e-2) << "half way from there to the held pose (no offset)";
}

TEST(Poses, APoseNotDrawnLastFrameStartsWithoutABlend) {
  Role r;
  r.Step();
  r.animator->SetBool("go", true);
  // The animator enters run in this frame, but no draw list is built, so there is no pose from the
  // last frame to blend from.
  r.world->Frame(kFrame);  // not drawn: a minimised window, say
  r.Step();
  EXPECT_NEAR(r.Body().center.y, 960 - 192, 1e-2) << "the run pose at once";
}

// Two grades of slip: a pose that can never apply is a warning and the object still loads, while a
// key or value that cannot be read is an error and Instantiate gives null.
TEST(Poses, ContentSlipsAreReported) {
  TempAssets assets;
  assets.Write("Prefabs/A.prefab", R"({ "name": "A", "components": [
      { "type": "Animator", "controller": { "states": [ "idle" ] } },
      { "type": "Poses", "states": { "idle": {}, "jump": { "offset": [0, 1] } } } ] })");
  assets.Write("Prefabs/B.prefab", R"({ "name": "B", "components": [ { "type": "Poses", "states": {} } ] })");
  assets.Write("Prefabs/C.prefab",
               R"({ "name": "C", "components": [ { "type": "Poses", "states": { "idle": { "spin": 1 } } } ] })");
  assets.Write("Prefabs/D.prefab", R"({ "name": "D", "components": [ { "type": "Poses", "blend": -1 } ] })");
  engine::WorldOptions o;
  o.assetRoots = {assets.root()};
  engine::World w(o);
  engine::LogCapture log;
  ASSERT_NE(w.Instantiate("Prefabs/A"), nullptr);
  // The empty entry for "idle" is accepted; only the state the controller lacks is named.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Poses on 'A': the animator has no state 'jump'"), 1u);
  engine::SceneObject* b = w.Instantiate("Prefabs/B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Poses on 'B': no Animator with a controller"), 1u);
  EXPECT_EQ(b->GetComponent<engine::Poses>()->Current().offset, (engine::Vec2{0, 0})) << "the rest pose";
  EXPECT_EQ(w.Instantiate("Prefabs/C"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "/components/0/states/idle/spin: unknown key"), 1u);
  EXPECT_EQ(w.Instantiate("Prefabs/D"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "/components/0/blend: expected a number of seconds"), 1u);
}

}  // namespace
