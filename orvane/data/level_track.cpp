#include <algorithm>
#include <string>
#include <vector>

#include "orvane/core/res_manager.h"
#include "orvane/core/save_const.h"
#include "orvane/data/level_config.h"

namespace Orvane {
namespace {

std::shared_ptr<const LevelConfig> Load(int level) {
  return ResManager::Instance().LoadConfig<LevelConfig>(LevelConfigKey(level));
}

/// The configured levels below `level`, nearest first: the level assets' names that are a
/// level's own key ("00007", not "0007" or "7.5").
std::vector<int> ConfiguredBelow(int level) {
  std::vector<int> below;
  const std::string folder = SaveConst::LEVEL_CONFIG_PATH;
  for (const std::string& name : ResManager::Instance().ListConfigs(folder))
    if (const std::optional<int> n = LevelOfConfigKey(folder + name); n && *n < level) below.push_back(*n);
  std::sort(below.begin(), below.end(), std::greater<>());
  return below;
}

}  // namespace

LevelTrack LoadLevelTrack(int level) {
  if (std::shared_ptr<const LevelConfig> own = Load(level)) return {level, std::move(own)};
  for (const int n : ConfiguredBelow(level))
    if (std::shared_ptr<const LevelConfig> config = Load(n)) return {n, std::move(config)};
  return {level, nullptr};
}

}  // namespace Orvane
