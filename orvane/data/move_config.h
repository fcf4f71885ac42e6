#pragma once
// MoveConfig: one group of scrolling decorations, the asset at
// SaveConst::MOVE_CONFIG_PATH + the name of the object carrying the mover.
#include "engine/base/math.h"
#include "orvane/core/config_reader.h"

namespace Orvane {

struct MoveConfig {
  float speed = 0;        // units per second, before the run's speed factors
  bool isFollow = true;   // true: moves only while the run moves
  bool isRandom = true;   // true: a random height each time a decoration is (re)placed
  engine::Vec3 moveX{};   // x: start x; y: the next one starts at or below it; z: recycled at or below it
  engine::Vec2 randomY{};  // ends of the random height range, either order

  friend bool operator==(const MoveConfig&, const MoveConfig&) = default;
};

template <>
struct ConfigFormat<MoveConfig> {
  static void Read(ConfigNode& node, MoveConfig& out);
};

}  // namespace Orvane
