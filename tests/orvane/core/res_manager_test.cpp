/*
 * Checks how ResManager turns names and paths into panels, scene objects, sprite atlases and
 * config records on top of the asset store of the current World. The fixture opens a World over a
 * fixture directory, while the cache tests write temporary files and open a World over those. A
 * World has to be alive before the manager is asked for, so it is made first throughout. The
 * store's parse and cache counters tell a fresh file read from a reuse, and a log capture shows
 * which failures are reported and which stay silent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "tests/support/temp_assets.h"

namespace probe {

/// A record known only to this test: LoadConfig works for any type with a ConfigFormat.
struct Probe {
  int value = 0;
};

}  // namespace probe

// Fills a Probe from a parsed node, so {"value":1} gives value 1. The specialization has to stand
// before the first use of LoadConfig<Probe>, or the primary template would be instantiated
// instead.
template <>
struct Orvane::ConfigFormat<probe::Probe> {
  static void Read(ConfigNode& node, probe::Probe& out) { node.Field("value", out.value); }
};

namespace {
using namespace Orvane;
using probe::Probe;
namespace fs = std::filesystem;

const fs::path kBase = fs::path(ORVANE_FIXTURES) / "config" / "base";

class ResManagerTest : public testing::Test {
 protected:
  ResManagerTest() : world_(engine::WorldOptions{.assetRoots = {kBase}}) {}
  // Looks the manager up on each call instead of storing it, since the instance belongs to the
  // World that is current.
  ResManager& res() { return ResManager::Instance(); }

  engine::World world_;
};

TEST_F(ResManagerTest, EmptyNameOrPathGivesNothingWithoutTouchingTheStore) {
  // The manager is fetched before the counts are taken, so that objects made along with it are
  // already part of the root count.
  ResManager& r = res();
  const std::uint64_t parses = world_.resources().parseCount();
  const std::size_t roots = world_.rootCount();
  engine::LogCapture log;
  EXPECT_EQ(r.LoadPanel(""), nullptr);
  EXPECT_EQ(r.LoadSceneObject(""), nullptr);
  EXPECT_EQ(world_.resources().parseCount(), parses);
  EXPECT_EQ(world_.resources().cachedCount(), 0u);
  EXPECT_EQ(world_.rootCount(), roots);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResManagerTest, LoadPanelInstantiatesTheUiTemplateAsARoot) {
  engine::SceneObject* panel = res().LoadPanel("MainPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "MainPanel");
  EXPECT_EQ(panel->parent(), nullptr);
  // A new root goes to the end of the root list, so the panel just made is the last one.
  EXPECT_EQ(world_.root(world_.rootCount() - 1), panel);
  ASSERT_NE(panel->Find("StartButton"), nullptr);
  EXPECT_EQ(panel->Find("StartButton")->transform().localPosition(), (engine::Vec3{0, -3, 0}));
}

TEST_F(ResManagerTest, LoadSceneObjectMakesIndependentCopiesAtTheTemplatePosition) {
  engine::SceneObject* a = res().LoadSceneObject("Prefabs/Scenery/Tree");
  engine::SceneObject* b = res().LoadSceneObject("Prefabs/Scenery/Tree");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  for (engine::SceneObject* o : {a, b}) {
    EXPECT_EQ(o->name(), "Tree");
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(o->transform().position(), (engine::Vec3{1, 2, 0}));
    ASSERT_NE(o->Find("Leaves"), nullptr);
    // With the root at {1, 2, 0}, a world position of {1, 3, 0} puts Leaves one unit above its
    // parent, so the child was copied along with its offset.
    EXPECT_EQ(o->Find("Leaves")->transform().position(), (engine::Vec3{1, 3, 0}));
  }
  // Only the first copy is moved; the second keeping its place shows that the two share no
  // transform.
  a->transform().SetLocalPosition({9, 9, 0});
  EXPECT_EQ(b->transform().position(), (engine::Vec3{1, 2, 0}));
  // Taken from the store's parsed copy the second time.
  EXPECT_EQ(world_.resources().parseCount(), 1u);
}

// LoadPanel looks under "Prefabs/UI/", so "NoSuchPanel" has to be reported with that prefix. The
// missing cases look for the asset path in the message, the malformed one for the full file path
// with its extension, because there a file was found but could not be used.
TEST_F(ResManagerTest, UnusableTemplateIsNothingAndOneErrorLine) {
  const struct {
    const char* what;
    std::function<engine::SceneObject*(ResManager&)> load;
    std::string named;  // text the one error line must hold
  } cases[] = {
      {"missing panel", [](ResManager& r) { return r.LoadPanel("NoSuchPanel"); }, "Prefabs/UI/NoSuchPanel"},
      {"missing object", [](ResManager& r) { return r.LoadSceneObject("Prefabs/Nowhere/Thing"); },
       "Prefabs/Nowhere/Thing"},
      {"malformed object", [](ResManager& r) { return r.LoadSceneObject("Prefabs/Scenery/Broken"); },
       (kBase / "Prefabs/Scenery/Broken.prefab").string()},
  };
  // Fetched ahead of the loop, so that making the manager cannot add to the root count or the
  // captured log of the first case.
  ResManager& r = res();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t roots = world_.rootCount();
    engine::LogCapture log;
    EXPECT_EQ(c.load(r), nullptr);
    // An ASSERT, because the lines below read element 0.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(c.named), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(world_.rootCount(), roots);
  }
}

// The list form returns one entry per requested name, in the order asked: {"gem", "nope", "coin"}
// gives gem, an empty entry and coin. A missing atlas still gives a list of full length with empty
// entries, and unlike a missing prefab it logs nothing.
TEST_F(ResManagerTest, SpriteAtlasAndSpritesByName) {
  auto atlas = res().LoadSprite("Icons");
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->sprites.size(), 2u);
  EXPECT_EQ(atlas->sprites[0].name, "coin");
  EXPECT_EQ(atlas->sprites[1].name, "gem");
  EXPECT_EQ(atlas->GetSprite("nope"), nullptr);

  auto sprites = res().LoadSprite("Icons", {"gem", "nope", "coin"});
  ASSERT_EQ(sprites.size(), 3u);
  ASSERT_TRUE(sprites[0]);
  EXPECT_EQ(sprites[0]->name, "gem");
  EXPECT_FALSE(sprites[1]);
  ASSERT_TRUE(sprites[2]);
  EXPECT_EQ(sprites[2]->name, "coin");
  EXPECT_TRUE(res().LoadSprite("Icons", {}).empty());

  engine::LogCapture log;
  EXPECT_FALSE(res().LoadSprite("Missing"));
  const auto none = res().LoadSprite("Missing", {"coin", "gem"});
  ASSERT_EQ(none.size(), 2u);
  EXPECT_FALSE(none[0]);
  EXPECT_FALSE(none[1]);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(ResManagerCache, EveryLoadKindUnloadsUnusedAssets) {
  // Ten files more than the store keeps unused, so a load kind that held on to its assets would
  // exceed the limit before the loop ends.
  constexpr std::size_t kFiles = engine::Resources::kKeepUnused + 10;
  const struct {
    const char* kind;
    std::function<std::string(std::size_t)> file;  // relative file of item i
    std::string text;
    std::function<bool(ResManager&, std::size_t)> load;
  } cases[] = {
      {"configuration", [](std::size_t i) { return "Config/Probe/" + std::to_string(i) + ".asset"; }, R"({"value":1})",
       [](ResManager& r, std::size_t i) {
         return r.LoadConfig<Probe>("Config/Probe/" + std::to_string(i)) != nullptr;
       }},
      {"object template", [](std::size_t i) { return "Prefabs/P" + std::to_string(i) + ".prefab"; }, R"({"name":"P"})",
       [](ResManager& r, std::size_t i) { return r.LoadSceneObject("Prefabs/P" + std::to_string(i)) != nullptr; }},
      {"panel template", [](std::size_t i) { return "Prefabs/UI/P" + std::to_string(i) + ".prefab"; },
       R"({"name":"P"})", [](ResManager& r, std::size_t i) { return r.LoadPanel("P" + std::to_string(i)) != nullptr; }},
      {"sprite atlas", [](std::size_t i) { return "SpriteAtlas/A" + std::to_string(i) + ".asset"; },
       R"({"sprites":["s"]})",
       [](ResManager& r, std::size_t i) { return r.LoadSprite("A" + std::to_string(i)) != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each kind gets its own directory and World, so the counters start afresh. The directory is
    // declared first and therefore outlives the World that reads from it.
    testsupport::TempAssets assets;
    for (std::size_t i = 0; i < kFiles; ++i) assets.Write(c.file(i), c.text);
    engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
    ResManager& res = ResManager::Instance();
    // The returned config and atlas pointers are dropped inside the load functions, so this loop
    // keeps none in use. The instantiated objects stay in the World, yet their templates must
    // still leave the cache.
    for (std::size_t i = 0; i < kFiles; ++i) {
      ASSERT_TRUE(c.load(res, i)) << i;
      EXPECT_LE(world.resources().cachedCount(), engine::Resources::kKeepUnused);
    }
    // Each path is loaded once, so a higher count would mean that some file was parsed twice.
    EXPECT_EQ(world.resources().parseCount(), kFiles);
  }
}

TEST(ResManagerCache, HotLoadSharesTheRecordUntilTheStoreReadsTheFileAgain) {
  testsupport::TempAssets assets;
  assets.Write("Config/Probe/A.asset", R"({"value":1})");
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  ResManager& res = ResManager::Instance();

  auto first = res.LoadConfig<Probe>("Config/Probe/A");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value, 1);
  auto again = res.LoadConfig<Probe>("Config/Probe/A");
  // Equal pointers mean that the converted record itself is shared, not just the parsed file
  // behind it.
  EXPECT_EQ(again, first);
  EXPECT_EQ(world.resources().parseCount(), 1u);

  // The store drops its parsed files; the next load reads the changed file and converts anew.
  assets.Write("Config/Probe/A.asset", R"({"value":2})");
  world.resources().SetRoots({assets.root()});
  auto fresh = res.LoadConfig<Probe>("Config/Probe/A");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->value, 2);
  EXPECT_EQ(first->value, 1);  // records handed out earlier stay as they were
}

// Records are kept by file and by type together. Reading the file as a SpriteAtlas must not
// replace the Probe made from it earlier, which the last load checks by comparing pointers.
TEST(ResManagerCache, OneFileReadAsTwoRecordTypesGivesEachItsOwnRecord) {
  testsupport::TempAssets assets;
  assets.Write("Config/Both.asset", R"({"value":5,"sprites":["a","b"]})");
  engine::World world(engine::WorldOptions{.assetRoots = {assets.root()}});
  ResManager& res = ResManager::Instance();
  auto probe = res.LoadConfig<Probe>("Config/Both");
  auto atlas = res.LoadConfig<SpriteAtlas>("Config/Both");
  ASSERT_TRUE(probe);
  ASSERT_TRUE(atlas);
  EXPECT_EQ(probe->value, 5);
  EXPECT_EQ(atlas->sprites.size(), 2u);
  EXPECT_EQ(res.LoadConfig<Probe>("Config/Both"), probe);
}

}  // namespace
