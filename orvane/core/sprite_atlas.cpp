/*
 * Fills an atlas from a config node's name list; lookups scan it linearly.
 */
#include "orvane/core/sprite_atlas.h"

#include <algorithm>

namespace Orvane {

const Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
  auto it = std::find_if(sprites.begin(), sprites.end(), [name](const Sprite& s) { return s.name == name; });
  // Points into `sprites`, so it dangles once Read refills that vector.
  return it == sprites.end() ? nullptr : &*it;
}

void ConfigFormat<SpriteAtlas>::Read(ConfigNode& node, SpriteAtlas& out) {
  std::vector<std::string> names;
  node.Field("sprites", names);
  // Rereading into a used atlas replaces its sprites, not appends.
  out.sprites.clear();
  for (std::string& n : names) out.sprites.push_back(Sprite{std::move(n)});
}

}  // namespace Orvane
