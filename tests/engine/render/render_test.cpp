/*
 * Writes a prefab to temporary assets, instantiates it in a World and reads back the renderer
 * components that come out. The sprite's JSON varies by test while a fixed MeshRenderer follows
 * it, so one template exercises both renderers. Later checks cover the material, which a renderer
 * hands out as a shared pointer, and the error line for a shape name that is not known.
 */
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "tests/support/temp_assets.h"

namespace {

using testsupport::TempAssets;

// The sprite JSON goes first in the component list, so its problems are reported under
// /components/0. Members are destroyed in reverse order, so the world goes before the assets it
// was given.
struct RenderWorld {
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  explicit RenderWorld(const std::string& sprite) {
    assets.Write("Prefabs/Bg.prefab", R"({ "name": "Bg", "components": [ )" + sprite +
                                          R"(, { "type": "MeshRenderer", "color": "#FF000080", "size": [2, 3] } ] })");
    engine::WorldOptions o;
    o.assetRoots = {assets.root()};
    world = std::make_unique<engine::World>(o);
  }
};

TEST(SpriteRenderers, AuthoredFields) {
  RenderWorld rw(R"({ "type": "SpriteRenderer", "shape": "image", "image": "Textures/sky.png",
                      "color": "#102030", "size": [20, 10], "order": -5, "textureOffset": [0.25, 0] })");
  engine::SceneObject* o = rw.world->Instantiate("Prefabs/Bg");
  ASSERT_NE(o, nullptr);
  auto* s = o->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->shape, engine::SpriteShape::Image);
  EXPECT_EQ(s->image, "Textures/sky.png");
  EXPECT_NEAR(s->color.g, 0x20 / 255.0f, 1e-6);
  EXPECT_EQ(s->size, (engine::Vec2{20, 10}));
  EXPECT_EQ(s->order, -5);
  EXPECT_EQ(s->textureOffset(), (engine::Vec2{0.25f, 0}));
  EXPECT_EQ(s->material()->mainTextureOffset, (engine::Vec2{0.25f, 0}))
      << "the material starts from the authored offset";
  auto* m = o->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->size, (engine::Vec2{2, 3}));
  // The last of the four bytes is alpha: 0x80 is 128, about 0.502.
  EXPECT_NEAR(m->color.a, 0x80 / 255.0f, 1e-6);
  EXPECT_TRUE(m->visible());
  m->SetEnabled(false);  // a character vanishing into the end effect
  EXPECT_FALSE(m->visible());
}

TEST(SpriteRenderers, MaterialIsPerRendererAndOutlivesIt) {
  RenderWorld rw(R"({ "type": "SpriteRenderer" })");
  engine::SceneObject* a = rw.world->Instantiate("Prefabs/Bg");
  engine::SceneObject* b = rw.world->Instantiate("Prefabs/Bg");
  ASSERT_TRUE(a && b);
  auto* sa = a->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(sa->shape, engine::SpriteShape::Rect) << "the default shape";
  // Holds its own share of the material, so it can be used after the renderer that handed it out
  // is gone.
  std::shared_ptr<engine::Material> mat = sa->material();
  EXPECT_EQ(sa->material(), mat) << "the same instance on every call";
  mat->SetMainTextureOffset({0.5f, 0});
  EXPECT_EQ(sa->textureOffset(), (engine::Vec2{0.5f, 0}));
  EXPECT_EQ(b->GetComponent<engine::SpriteRenderer>()->material()->mainTextureOffset, (engine::Vec2{0, 0}));
  rw.world->Destroy(*a);
  // Destroy leaves the object pending and the frame frees it, so the write below comes after the
  // renderer's end.
  rw.world->Frame(1.0f / 60);
  mat->SetMainTextureOffset({0.75f, 0});  // a cached material stays valid
  EXPECT_EQ(mat->mainTextureOffset.x, 0.75f);
}

TEST(SpriteRenderers, UnknownShapeIsAContentError) {
  RenderWorld rw(R"({ "type": "SpriteRenderer", "shape": "star" })");
  engine::LogCapture log;
  EXPECT_EQ(rw.world->Instantiate("Prefabs/Bg"), nullptr);
  EXPECT_EQ(
      log.Count(
          engine::LogLevel::Error,
          "/components/0/shape: expected \"rect\", \"roundedRect\", \"circle\", \"polygon\", \"line\" or \"image\""),
      1u);
}

}  // namespace
