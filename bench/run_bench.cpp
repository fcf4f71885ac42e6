// A whole run headless: 60 s of game time on the fixture level with the reference player, from
// the start scene's main screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/simulate.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kTree = std::filesystem::path(__FILE__).parent_path().parent_path();

void BM_WholeRun60GameSeconds(benchmark::State& state) {
  engine::SetLogEcho(false);
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempAssets data;
    state.ResumeTiming();
    {
      engine::World world(engine::WorldOptions{
          .assetRoots = {kTree / "tests/fixtures/screens", kTree / "Assets/Resources", kTree / "tests/fixtures/game"},
          .dataDir = data.root()});
      Orvane::RegisterTypes(world.types());
      world.LoadScene(Orvane::kStartScene);
      Orvane::SimulateOptions o{.level = 1, .policy = "bot", .maxSeconds = 60};
      const Orvane::SimulateResult r = Orvane::Simulate(world, o);
      world.RunFor(60 - r.seconds);  // the rest of the minute: result panel, next preparations
      benchmark::DoNotOptimize(r.gold);
    }
  }
  engine::SetLogEcho(true);
}
BENCHMARK(BM_WholeRun60GameSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
