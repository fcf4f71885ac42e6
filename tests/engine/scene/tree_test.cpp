// The scene tree: placement through parents, re-parenting, sibling order, lookups, scene loads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_path.h"
#include "engine/scene/world.h"
#include "tests/engine/scene/probe.h"
#include "tests/support/temp_assets.h"

namespace enginetest {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::World;

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(TreeTest, WorldPositionCarriesParentTranslationRotationAndScale) {
  struct Case {
    Vec3 parentPos;
    float parentRot;
    Vec3 parentScale;
    Vec3 childLocal;
    Vec3 expectedWorld;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},    {{10, -5, 0}, 0, {1, 1, 1}, {1, 2, 0}, {11, -3, 0}},
      {{0, 0, 0}, 90, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},   {{2, 0, 0}, 0, {2, 3, 1}, {1, 1, 0}, {4, 3, 0}},
      {{1, 1, 0}, 180, {2, 2, 1}, {1, 0, 0}, {-1, 1, 0}},
  };
  for (const Case& c : cases) {
    World w;
    SceneObject& p = w.CreateObject("p");
    p.transform().SetLocalPosition(c.parentPos);
    p.transform().SetLocalRotation(c.parentRot);
    p.transform().SetLocalScale(c.parentScale);
    SceneObject& ch = w.CreateObject("c", &p);
    ch.transform().SetLocalPosition(c.childLocal);
    ExpectNear(ch.transform().position(), c.expectedWorld);
    // Setting the world position back gives the same local position.
    ch.transform().SetPosition(c.expectedWorld);
    ExpectNear(ch.transform().localPosition(), c.childLocal);
  }
}

// Three levels, turned and scaled: every world value comes from the one placement, and the
// inverse and SetWorldPlacement undo it.
TEST(TreeTest, WorldValuesAllComeFromOnePlacementAndInvertBack) {
  struct Level {
    Vec3 position;
    float rotation;
    Vec3 scale;
  };
  const std::vector<std::vector<Level>> chains = {
      {{{1, 2, 3}, 0, {1, 1, 1}}, {{4, 0, 1}, 0, {2, 2, 2}}, {{1, 1, 1}, 0, {0.5f, 1, 1}}},
      {{{0, 0, 0}, 90, {1, 1, 1}}, {{1, 0, 0}, 90, {1, 1, 1}}, {{1, 0, 0}, 0, {1, 1, 1}}},
      {{{-3, 5, 0}, 30, {2, 0.5f, 1}}, {{2, -1, 0}, -45, {1.5f, 3, 1}}, {{0.25f, 4, 2}, 170, {1, -1, 2}}},
  };
  for (const auto& chain : chains) {
    World w;
    SceneObject* parent = nullptr;
    for (const Level& l : chain) {
      SceneObject& o = w.CreateObject("o", parent);
      o.transform().SetLocalPosition(l.position);
      o.transform().SetLocalRotation(l.rotation);
      o.transform().SetLocalScale(l.scale);
      parent = &o;
    }
    const engine::Transform& leaf = parent->transform();
    const engine::Affine2D m = leaf.worldPlacement();
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    for (const Level& l : chain) {
      rotation += l.rotation;
      scale = {scale.x * l.scale.x, scale.y * l.scale.y, scale.z * l.scale.z};
    }
    EXPECT_FLOAT_EQ(leaf.rotation(), rotation);
    ExpectNear(leaf.lossyScale(), scale);
    const Vec3 local{0.5f, -2, 1};
    ExpectNear(leaf.TransformPoint(local), m.Apply(local));
    ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(local)), local);
    ExpectNear(leaf.position(), parent->parent()->transform().worldPlacement().Apply(chain.back().position));

    // The same world values set back through SetWorldPlacement give the same local values.
    SceneObject& twin = w.CreateObject("twin", parent->parent());
    twin.transform().SetWorldPlacement(leaf.position(), leaf.rotation(), leaf.lossyScale());
    ExpectNear(twin.transform().localPosition(), chain.back().position);
    EXPECT_NEAR(twin.transform().localRotation(), chain.back().rotation, 1e-4);
    ExpectNear(twin.transform().localScale(), chain.back().scale);
  }
}

TEST(TreeTest, SetParentKeepsWorldOrLocalValues) {
  World w;
  SceneObject& track = w.CreateObject("track");
  track.transform().SetLocalPosition({-30, 2, 0});
  SceneObject& a = w.CreateObject("a");
  a.transform().SetLocalPosition({5, 1, 0});
  SceneObject& b = w.CreateObject("b");
  b.transform().SetLocalPosition({5, 1, 0});

  a.SetParent(&track, true);
  ExpectNear(a.transform().position(), {5, 1, 0});
  ExpectNear(a.transform().localPosition(), {35, -1, 0});

  b.SetParent(&track, false);
  ExpectNear(b.transform().localPosition(), {5, 1, 0});
  ExpectNear(b.transform().position(), {-25, 3, 0});

  // Translate moves in world space whatever the parent.
  b.transform().Translate({-1, 0, 0});
  ExpectNear(b.transform().position(), {-26, 3, 0});

  // Back to the root keeping the world position.
  b.SetParent(nullptr);
  ExpectNear(b.transform().localPosition(), {-26, 3, 0});
  EXPECT_EQ(b.parent(), nullptr);
}

// A move is carried into the parent's space as a direction and added to the local position: under
// a placed parent the local position is the float sum of the moves (no rounding through the
// world position), under a turned and scaled one the world position moves by the delta, and a
// parent collapsed on an axis keeps the child's local value on it.
TEST(TreeTest, TranslateAddsTheMoveInTheParentsSpace) {
  World w;
  SceneObject& track = w.CreateObject("track");
  track.transform().SetLocalPosition({1000.3f, -7.1f, 0});
  SceneObject& deco = w.CreateObject("deco", &track);
  deco.transform().SetLocalPosition({0.7f, 0.2f, 0});
  float x = 0.7f, y = 0.2f;
  for (int i = 0; i < 200; ++i) {
    deco.transform().Translate({-0.05f, 0.01f, 0});
    x += -0.05f;
    y += 0.01f;
  }
  EXPECT_EQ(deco.transform().localPosition().x, x);
  EXPECT_EQ(deco.transform().localPosition().y, y);
  // 200 moves of 0.05 from 0.7 to the right of 1000.3 (rounded through a world x near 1000 each,
  // the moves drifted 0.0025 here).
  EXPECT_NEAR(deco.transform().position().x, 991.0f, 2e-4);

  struct Case {
    float rotation;
    Vec3 scale;
    Vec3 delta;
    Vec3 expectedLocal;  // from a child at local (1, 1, 1)
  };
  const Case cases[] = {
      {90, {1, 1, 1}, {0, 2, 0}, {3, 1, 1}},        // turned: world +y is local +x
      {0, {2, 4, 0.5f}, {1, 1, 1}, {1.5f, 1.25f, 3}},  // scaled: the move shrinks with the parent
      {180, {2, 2, 1}, {4, 0, 0}, {-1, 1, 1}},
      {0, {0, 1, 1}, {5, 5, 0}, {1, 6, 1}},  // collapsed x: the world cannot move on it, the local stays
  };
  for (const Case& c : cases) {
    World cw;
    SceneObject& p = cw.CreateObject("p");
    p.transform().SetLocalPosition({3, -2, 1});
    p.transform().SetLocalRotation(c.rotation);
    p.transform().SetLocalScale(c.scale);
    SceneObject& ch = cw.CreateObject("c", &p);
    ch.transform().SetLocalPosition({1, 1, 1});
    const Vec3 before = ch.transform().position();
    ch.transform().Translate(c.delta);
    ExpectNear(ch.transform().localPosition(), c.expectedLocal);
    if (c.scale.x != 0) ExpectNear(ch.transform().position(), before + c.delta);
  }

  // Under a long chain of turned, scaled parents (with plain ones between) the world position
  // still moves by the delta, whether few or many of them turn it.
  for (const int turned : {3, 12}) {
    SCOPED_TRACE(turned);
    World cw;
    SceneObject* parent = nullptr;
    for (int i = 0; i < 2 * turned; ++i) {
      SceneObject& o = cw.CreateObject("o", parent);
      o.transform().SetLocalPosition({1, 0.5f, 0});
      if (i % 2 == 0) {
        o.transform().SetLocalRotation(25);
        o.transform().SetLocalScale({1.25f, 0.8f, 1});
      }
      parent = &o;
    }
    SceneObject& ch = cw.CreateObject("c", parent);
    const Vec3 before = ch.transform().position();
    ch.transform().Translate({-2, 3, 0.5f});
    const Vec3 after = ch.transform().position();
    EXPECT_NEAR(after.x, before.x - 2, 1e-3);
    EXPECT_NEAR(after.y, before.y + 3, 1e-3);
    EXPECT_NEAR(after.z, before.z + 0.5f, 1e-3);
  }
}

// A move under a plain chain is remembered as needing no mapping; every change that makes the
// chain map directions differently (an ancestor turned or scaled, by itself or through its world
// placement, an ancestor or the mover given a new parent) is seen by the next move.
TEST(TreeTest, TranslateSeesTheChainChangeAfterAPlainMove) {
  struct Change {
    const char* name;
    void (*apply)(SceneObject& grand, SceneObject& parent, SceneObject& mover, SceneObject& turned);
  };
  const Change changes[] = {
      {"grandparent turned",
       [](SceneObject& g, SceneObject&, SceneObject&, SceneObject&) { g.transform().SetLocalRotation(90); }},
      {"grandparent scaled",
       [](SceneObject& g, SceneObject&, SceneObject&, SceneObject&) { g.transform().SetLocalScale({2, 0.5f, 1}); }},
      {"parent placed turned in the world",
       [](SceneObject&, SceneObject& p, SceneObject&, SceneObject&) {
         p.transform().SetWorldPlacement(p.transform().position(), 30, {1, 1, 1});
       }},
      {"parent moved under a turned object",
       [](SceneObject&, SceneObject& p, SceneObject&, SceneObject& t) { p.SetParent(&t, false); }},
      {"mover moved under a turned object",
       [](SceneObject&, SceneObject&, SceneObject& m, SceneObject& t) { m.SetParent(&t, false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    World w;
    SceneObject& turned = w.CreateObject("turned");
    turned.transform().SetLocalRotation(-45);
    turned.transform().SetLocalScale({1.5f, 1.5f, 1});
    SceneObject& grand = w.CreateObject("grand");
    grand.transform().SetLocalPosition({4, 1, 0});
    SceneObject& parent = w.CreateObject("parent", &grand);
    parent.transform().SetLocalPosition({-1, 2, 0});
    SceneObject& mover = w.CreateObject("mover", &parent);
    mover.transform().Translate({1, 0, 0});  // plain all the way up
    mover.transform().Translate({1, 0, 0});
    EXPECT_EQ(mover.transform().localPosition().x, 2);
    c.apply(grand, parent, mover, turned);
    const Vec3 before = mover.transform().position();
    mover.transform().Translate({-2, 3, 0});
    ExpectNear(mover.transform().position(), before + Vec3{-2, 3, 0});
  }
}

TEST(TreeTest, SetParentRefusesCycles) {
  World w;
  SceneObject& a = w.CreateObject("a");
  SceneObject& b = w.CreateObject("b", &a);
  a.SetParent(&b);
  a.SetParent(&a);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_EQ(b.parent(), &a);
}

TEST(TreeTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
  World w;
  RegisterProbe(w.types());
  Journal j;
  SceneObject& hidden = w.CreateObject("hidden");
  hidden.SetActive(false);
  SceneObject& o = w.CreateObject("o");
  o.AddComponent<Probe>().journal = &j;
  o.SetParent(&hidden);
  EXPECT_FALSE(o.activeInHierarchy());
  o.SetParent(nullptr);
  EXPECT_EQ(j, (Journal{"o:OnDisable", "o:OnEnable"}));
  w.Destroy(o);
  w.Frame(0);
}

TEST(TreeTest, SiblingOrderAndMoveToLast) {
  World w;
  SceneObject& p = w.CreateObject("p");
  for (const char* n : {"a", "b", "c"}) w.CreateObject(n, &p);
  auto names = [&] {
    std::string s;
    for (std::size_t i = 0; i < p.childCount(); ++i) s += p.child(i)->name();
    return s;
  };
  EXPECT_EQ(names(), "abc");
  p.Find("a")->SetAsLastSibling();
  EXPECT_EQ(names(), "bca");
  p.Find("a")->SetSiblingIndex(0);
  EXPECT_EQ(names(), "abc");
  EXPECT_EQ(p.Find("c")->siblingIndex(), 2u);
  p.Find("b")->SetSiblingIndex(99);
  EXPECT_EQ(names(), "acb");
}

TEST(TreeTest, ChildLookupByNameAndPathFindsInactiveObjects) {
  World w;
  SceneObject& root = w.CreateObject("root");
  SceneObject& spine = w.CreateObject("Spine", &root);
  SceneObject& effect = w.CreateObject("EndEffect", &spine);
  effect.SetActive(false);
  EXPECT_EQ(root.Find("Spine"), &spine);
  EXPECT_EQ(root.Find("Spine/EndEffect"), &effect);
  EXPECT_EQ(root.Find("EndEffect"), nullptr);  // only direct children by plain name
  EXPECT_EQ(root.Find("Spine/Missing"), nullptr);
  EXPECT_EQ(root.Find(""), nullptr);
  EXPECT_EQ(root.Find("Spine/"), &spine);
}

// One resolver for every slash path (children, authored calls, scripts): the same rules for
// live, inactive and destroyed objects, from an object or from the scene.
TEST(TreeTest, SlashPathsFollowOneRuleFromAnObjectAndFromTheScene) {
  World w;
  SceneObject& canvas = w.CreateObject("Canvas");
  SceneObject& a = w.CreateObject("A", &canvas);
  SceneObject& b = w.CreateObject("B", &a);
  SceneObject& hidden = w.CreateObject("Hidden", &a);
  hidden.SetActive(false);
  SceneObject& closing = w.CreateObject("Panel", &canvas);  // destroyed, not yet freed ...
  SceneObject& opened = w.CreateObject("Panel", &canvas);   // ... and its successor
  w.Destroy(closing);
  SceneObject& field = w.CreateObject("LayerList");
  SceneObject& layer = w.CreateObject("RoleLayer", &field);
  SceneObject& oldRoot = w.CreateObject("LayerList");  // a second root of that name, destroyed
  w.Destroy(oldRoot);
  struct Case {
    SceneObject* from;  // nullptr: the scene
    const char* path;
    SceneObject* found;
  };
  const Case cases[] = {
      {&b, "", &b},
      {&b, ".", &b},
      {&b, "..", &a},
      {&b, "../..", &canvas},
      {&b, "../../../LayerList/RoleLayer", &layer},
      {&b, "../../..", nullptr},  // the scene is no object
      {&b, "../../../../Canvas", nullptr},
      {&b, "../../../Nope", nullptr},
      {&b, "Nope", nullptr},
      {&b, "../B", &b},
      {&b, "//..//./B", &b},
      {&b, "../Hidden", &hidden},  // inactive objects are found
      {&a, "../Panel", &opened},   // the destroyed one is passed over
      {nullptr, "Canvas/A/B", &b},
      {nullptr, "Canvas/A/B/", &b},
      {nullptr, "Canvas//A", &a},
      {nullptr, "A", nullptr},  // from the scene a name is a root's
      {nullptr, "LayerList", &field},
      {nullptr, "Canvas/Panel", &opened},
      {nullptr, "", nullptr},
      {nullptr, "..", nullptr},
      {&closing, "", nullptr},  // nothing is found from a destroyed object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from ? c.from->name() : "(scene)") + " -> \"" + c.path + "\"");
    EXPECT_EQ(engine::FindScenePath(w, c.from, c.path), c.found);
    if (c.from && *c.path && c.found) {
      EXPECT_EQ(c.from->Find(c.path), c.found) << "Find follows the same rule";
    }
  }
  EXPECT_EQ(canvas.Find("Panel"), &opened);
  const engine::PathWalk partial = engine::WalkScenePath(w, nullptr, "Canvas/A/Nope/B");
  EXPECT_EQ(partial.object, &a) << "as far as the path leads";
  EXPECT_FALSE(partial.whole);
}

class Marker : public engine::Component {};
class Special : public Marker {};

TEST(TreeTest, ComponentLookupOnSelfAncestorsAndByBaseType) {
  World w;
  SceneObject& barrier = w.CreateObject("barrier");
  barrier.AddComponent<Special>();
  SceneObject& zone = w.CreateObject("zone", &w.CreateObject("mid", &barrier));
  EXPECT_EQ(zone.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(zone.GetComponentInParent<Marker>(), barrier.GetComponent<Special>());
  EXPECT_NE(barrier.GetComponentInChildren<Marker>(), nullptr);
}

TEST(TreeTest, GlobalLookupsSeeActiveObjectsOnly) {
  World w;
  SceneObject& a = w.CreateObject("Manager");
  a.SetActive(false);
  SceneObject& b = w.CreateObject("Manager");
  b.SetTag("Canvas");
  b.AddComponent<Marker>();
  SceneObject& c = w.CreateObject("deep", &a);
  c.AddComponent<Marker>();
  EXPECT_EQ(w.Find("Manager"), &b);
  EXPECT_EQ(w.FindWithTag("Canvas"), &b);
  EXPECT_EQ(w.FindAll<Marker>().size(), 1u);  // the one under the inactive parent is skipped
  EXPECT_EQ(w.Find("deep"), nullptr);
  a.SetActive(true);
  EXPECT_EQ(w.Find("Manager"), &a);  // tree order
  EXPECT_EQ(w.FindAll<Marker>().size(), 2u);
}

TEST(TreeTest, SceneLoadReplacesRootsNotMarkedToSurvive) {
  testsupport::TempAssets dir;
  dir.Write("Scenes/Next.scene", R"({"roots":[{"name":"Fresh","children":[{"name":"Kid"}]},{"name":"Second"}]})");
  dir.Write("Scenes/Broken.scene", R"({"roots":[{"name":1}]})");
  World w(engine::WorldOptions{.assetRoots = {dir.root()}});
  SceneObject& keep = w.CreateObject("Manager");
  w.SurviveSceneLoad(keep);
  w.CreateObject("Old");
  EXPECT_FALSE(w.LoadScene("Scenes/Missing"));
  EXPECT_FALSE(w.LoadScene("Scenes/Broken"));
  EXPECT_NE(w.Find("Old"), nullptr);  // failed loads change nothing

  EXPECT_TRUE(w.LoadScene("Scenes/Next"));
  EXPECT_EQ(w.Find("Old"), nullptr);
  EXPECT_NE(w.Find("Manager"), nullptr);
  ASSERT_NE(w.Find("Fresh"), nullptr);
  EXPECT_NE(w.Find("Fresh")->Find("Kid"), nullptr);
  EXPECT_NE(w.Find("Second"), nullptr);
}

}  // namespace
}  // namespace enginetest
