// Loading authored content from nothing cached: the fixture level 1 built by the level track
// (its asset read and converted, every barrier template parsed and instantiated) and the
// fixture play-field scene parsed with the templates it names. Measures what reading and
// checking authored JSON costs a level load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/bench_levels.h"
#include "engine/base/log.h"
#include "engine/content/json_read.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/scene/world.h"
#include "orvane/data/level_config.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "game";

struct FixtureWorld {
  testsupport::TempAssets data;
  std::unique_ptr<engine::World> world;

  FixtureWorld() {
    engine::SetLogEcho(false);  // the speed entry of level 1 writes its value to the error log
    world = std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = {kFixtures}, .dataDir = data.root()});
    Orvane::RegisterTypes(world->types());
  }
  ~FixtureWorld() {
    world.reset();
    Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
    engine::SetLogEcho(true);
  }
  /// Forgets every parsed file, so the next load reads and checks all of it again.
  void DropCache() { world->resources().SetRoots({kFixtures}); }
};

}  // namespace

// UpdateLayer of level 1 with an empty cache: the level asset and the barrier and gold
// templates are read, parsed and checked, then instantiated. The frame that frees the build
// runs outside the timing.
static void BM_LoadFixtureLevel1Cold(benchmark::State& s) {
  FixtureWorld f;
  Orvane::BarrierLayer* layer =
      f.world->Instantiate("Prefabs/Field/BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
  Orvane::UserManager::Instance().SetCurLevel(1);
  for (auto _ : s) {
    f.DropCache();
    layer->UpdateLayer();
    s.PauseTiming();
    f.world->Frame(engine::Time::kFixedStep);
    s.ResumeTiming();
  }
  s.counters["parsed"] = static_cast<double>(f.world->resources().parseCount()) / static_cast<double>(s.iterations());
}
BENCHMARK(BM_LoadFixtureLevel1Cold)->Unit(benchmark::kMicrosecond);

// The play-field scene and the templates it refers to, parsed and checked from an empty cache
// (nothing instantiated).
static void BM_ParseFixtureSceneCold(benchmark::State& s) {
  FixtureWorld f;
  for (auto _ : s) {
    f.DropCache();
    benchmark::DoNotOptimize(f.world->resources().LoadScene("Scenes/Game"));
  }
}
BENCHMARK(BM_ParseFixtureSceneCold)->Unit(benchmark::kMicrosecond);

// The largest bench level's asset (bench/bench_levels.h, 20,000 zones: 11,000 barrier entries,
// 1.7 MB), by part: its text parsed into a document (ParseJson) and that document let go, and
// the document read into the level's record.
static void BM_ParseBenchLevelAsset(benchmark::State& s) {
  const std::string text = benchlevels::LevelAsset(static_cast<int>(s.range(0)));
  for (auto _ : s) benchmark::DoNotOptimize(engine::ParseJson(text));
  s.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * s.iterations());
}
BENCHMARK(BM_ParseBenchLevelAsset)->ArgName("zones")->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_ReadBenchLevelRecord(benchmark::State& s) {
  const nlohmann::json document = engine::ParseJson(benchlevels::LevelAsset(static_cast<int>(s.range(0))));
  for (auto _ : s) benchmark::DoNotOptimize(Orvane::ParseConfig<Orvane::LevelConfig>(document, "bench level"));
}
BENCHMARK(BM_ReadBenchLevelRecord)->ArgName("zones")->Arg(20000)->Unit(benchmark::kMillisecond);
