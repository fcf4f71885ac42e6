// The wardrobe's shipped content: every character on sale plays as the first one does (the same
// components, animator, poses, collider and child names, only its look differs), every boss
// as the first boss, and every hat is shapes only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "engine/scene/world.h"
#include "orvane/data/clothes_manager.h"

namespace Orvane {
namespace {

using nlohmann::json;

json ReadTemplate(const std::string& path) {
  std::ifstream in(std::string(ORVANE_ASSETS) + "/" + path + ".prefab");
  return json::parse(in);
}

/// What makes a template play: its components but the renderer's shapes, and its children by
/// name with the same (their meshes' shapes aside).
json HowItPlays(json node) {
  for (json& component : node["components"])
    if (component["type"] == "MeshRenderer") component.erase("parts");
  if (node.contains("children"))
    for (json& child : node["children"]) child = HowItPlays(child);
  return node;
}

TEST(ClothesContent, EveryCharacterAndBossPlaysAsTheFirstAndEveryHatIsShapesOnly) {
  engine::World world(engine::WorldOptions{.assetRoots = {ORVANE_ASSETS}, .dataDir = {}});
  ClothesManager& clothes = ClothesManager::Instance();
  for (ClothesKind kind : {ClothesKind::Role, ClothesKind::Boss}) {
    const std::vector<ClothesItem>& items = clothes.Catalogue(kind);
    ASSERT_FALSE(items.empty());
    const json first = HowItPlays(ReadTemplate(ClothesManager::TemplatePath(kind, items[0].id)));
    std::set<std::string> looks;
    for (const ClothesItem& item : items) {
      SCOPED_TRACE(item.name);
      const json look = ReadTemplate(ClothesManager::TemplatePath(kind, item.id));
      EXPECT_EQ(HowItPlays(look), first);
      EXPECT_TRUE(looks.insert(look.dump()).second) << "a look of its own";
    }
  }
  for (const ClothesItem& hat : clothes.Catalogue(ClothesKind::Hat)) {
    if (hat.id == 0) continue;  // no hat
    SCOPED_TRACE(hat.name);
    const json t = ReadTemplate(ClothesManager::TemplatePath(ClothesKind::Hat, hat.id));
    ASSERT_EQ(t["components"].size(), 1u);
    EXPECT_EQ(t["components"][0]["type"], "MeshRenderer");
    EXPECT_FALSE(t["components"][0]["parts"].empty());
    EXPECT_FALSE(t.contains("children"));
  }
}

}  // namespace
}  // namespace Orvane
