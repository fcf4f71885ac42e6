#pragma once
// Sprite atlases: an asset "SpriteAtlas/<name>.asset" listing the sprites it packs,
// {"sprites": ["coin", "gem"]}.
#include <string>
#include <string_view>
#include <vector>

#include "orvane/core/config_reader.h"

namespace Orvane {

/// One sprite packed in an atlas.
struct Sprite {
  std::string name;
};

struct SpriteAtlas {
  std::vector<Sprite> sprites;  // in authored order

  /// The first sprite named `name`; nullptr when the atlas has none.
  const Sprite* GetSprite(std::string_view name) const;
};

template <>
struct ConfigFormat<SpriteAtlas> {
  static void Read(ConfigNode& node, SpriteAtlas& out);
};

}  // namespace Orvane
