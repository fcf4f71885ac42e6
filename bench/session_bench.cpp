// The screens at work: a scripted session of levels 1 to 3 through every screen, and one frame
// of the idle main screen with the allocations it makes (none once warm is the goal).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>

#include "bench/alloc_count.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/script_run.h"
#include "orvane/tools/simulate.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kTree = std::filesystem::path(__FILE__).parent_path().parent_path();
// The shipped screens over the game fixture's play field and levels, in the order the script's
// own asset lines give (the fixture levels before the shipped ones).
const std::vector<std::filesystem::path> kRoots = {kTree / "tests/fixtures/screens", kTree / "tests/fixtures/game",
                                                   kTree / "Assets/Resources"};

void BM_ScriptedSessionLevelsOneToThree(benchmark::State& state) {
  engine::SetLogEcho(false);
  std::ostream nowhere(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempAssets data;
    Orvane::ScriptCommandOptions o;
    o.script = kTree / "tests/orvane/ui/panels/three_levels.script";
    o.assetRoots = kRoots;
    o.dataDir = data.root();
    state.ResumeTiming();
    if (Orvane::RunScriptCommand(o, nowhere, nowhere) != 0) state.SkipWithError("the session script failed");
    Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  }
  engine::SetLogEcho(true);
}
BENCHMARK(BM_ScriptedSessionLevelsOneToThree)->Unit(benchmark::kMillisecond);

void BM_IdleMainScreenFrame(benchmark::State& state) {
  engine::SetLogEcho(false);
  testsupport::TempAssets data;
  {
    engine::World world(engine::WorldOptions{.assetRoots = kRoots, .dataDir = data.root()});
    Orvane::RegisterTypes(world.types());
    world.LoadScene(Orvane::kStartScene);
    world.RunFor(5);  // the hand-over, the vignette's fade, the gold items' placement
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    const std::uint64_t allocated = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
    if (allocated != 0) state.SkipWithError("the idle main screen allocated");
  }
  engine::SetLogEcho(true);
}
BENCHMARK(BM_IdleMainScreenFrame);

}  // namespace
