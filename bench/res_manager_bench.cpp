// Configuration loads: a hot LoadConfig (record cached next to the store's JSON) against
// converting the store's JSON again on every load, for a level of 40 barriers and 40 gold items.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/base/log.h"
#include "engine/content/resources.h"
#include "engine/scene/world.h"
#include "orvane/core/res_manager.h"
#include "orvane/data/level_config.h"

namespace {
namespace fs = std::filesystem;

/// A throw-away asset root holding Config/Level/00001.asset.
class LevelRoot {
 public:
  // The process id in the name keeps benchmark processes running at the same time out of each
  // other's folders.
  LevelRoot() : root_(fs::temp_directory_path() / ("orvane-bench-level-" + std::to_string(::getpid()))) {
    fs::create_directories(root_ / "Config" / "Level");
    std::string json = R"({"barrierList":[)";
    // Ids cycle through 1001 to 1007 and positions run from 10 to 497.5, so the end position of
    // 520 lies behind the last barrier.
    for (int i = 0; i < 40; ++i) {
      // A comma goes before each element but the first, since JSON allows no trailing comma.
      if (i) json += ',';
      json += R"({"id":)";
      json += std::to_string(1001 + i % 7);
      json += R"(,"positionX":)";
      json += std::to_string(10 + i * 12.5);
      json +=
          R"(,"isATK":true,"isOffice":false,"barrierShowPosX":0,"offiecid":0,"isChangeSpeed":false,"changeSpeed":0})";
    }
    json += R"(],"goldPosXList":[)";
    for (int i = 0; i < 40; ++i) {
      if (i) json += ',';
      json += std::to_string(8 + i * 12.5);
    }
    json += R"(],"endPositionX":520})";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before a World reads it.
    std::ofstream(root_ / "Config" / "Level" / "00001.asset") << json;
  }
  ~LevelRoot() {
    // The error_code overload reports a failed removal through ec, where the other one would throw
    // out of a destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& path() const { return root_; }

 private:
  fs::path root_;
};

void BM_LoadConfigHot(benchmark::State& state) {
  // Declared before the world, so the folder outlives the world that reads from it.
  LevelRoot root;
  engine::World world(engine::WorldOptions{.assetRoots = {root.path()}});
  Orvane::ResManager& res = Orvane::ResManager::Instance();
  const std::string key = Orvane::LevelConfigKey(1);
  for (auto _ : state) benchmark::DoNotOptimize(res.LoadConfig<Orvane::LevelConfig>(key));
}
BENCHMARK(BM_LoadConfigHot);

void BM_LoadConfigConvertEveryTime(benchmark::State& state) {
  LevelRoot root;
  engine::World world(engine::WorldOptions{.assetRoots = {root.path()}});
  const std::string key = Orvane::LevelConfigKey(1);
  const std::string file = (root.path() / "Config/Level/00001.asset").string();
  for (auto _ : state) {
    auto json = world.resources().LoadAsset(key);
    // Calling ParseConfig directly goes around ResManager, so each pass pays for the conversion.
    benchmark::DoNotOptimize(Orvane::ParseConfig<Orvane::LevelConfig>(*json, file));
    world.resources().UnloadUnused();
  }
}
BENCHMARK(BM_LoadConfigConvertEveryTime);

}  // namespace
