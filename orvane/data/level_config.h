#pragma once
// LevelConfig: one level's track, the asset at LevelConfigKey(level).
//
//   LevelTrack track = LoadLevelTrack(UserManager::Instance().CurLevel());
//   if (!track.config) ...  // no usable configuration at or below the level
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/core/config_reader.h"
#include "orvane/data/barrier_data.h"

namespace Orvane {

struct LevelConfig {
  std::vector<BarrierData> barrierList;  // one barrier built per entry, in list order
  std::vector<float> goldPosXList;       // track x of each gold item, in placing order
  float endPositionX = 0;                // track x of the end marker; progress divisor, 0: no progress

  friend bool operator==(const LevelConfig&, const LevelConfig&) = default;
};

/// SaveConst::LEVEL_CONFIG_PATH + the level number with at least five digits, zero-padded:
/// 7 -> "Config/Level/00007", 123456 -> "Config/Level/123456", -7 -> "Config/Level/-00007".
std::string LevelConfigKey(int level);
/// The level LevelConfigKey gives `key` for ("Config/Level/00007" -> 7); none for a key it gives
/// no level ("Config/Level/0007", "Config/Level/7.5", "Config/Level/x").
std::optional<int> LevelOfConfigKey(std::string_view key);

/// The track a run of a level plays.
struct LevelTrack {
  int source = 0;  // the level whose configuration it is
  std::shared_ptr<const LevelConfig> config;  // null: no level at or below has a usable one
};

/// The level's own configuration, else that of the nearest configured level below it (past the
/// last configured level the level number keeps growing, its track stays the last one's). A
/// malformed configuration is reported by the loader and passed over like a missing one.
LevelTrack LoadLevelTrack(int level);

template <>
struct ConfigFormat<LevelConfig> {
  static void Read(ConfigNode& node, LevelConfig& out);
};

}  // namespace Orvane
