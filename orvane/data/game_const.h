#pragma once
// Game-wide constants.

namespace Orvane {

struct GameConst {
  static constexpr int MaxLevelNum = 50;  // levels offered by the level selection, numbered 1 to 50
};

}  // namespace Orvane
