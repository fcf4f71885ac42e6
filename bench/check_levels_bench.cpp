// The level checker over the shipped levels: the invariants of all 50, and the whole check with
// both policies playing every level and the far line of every choice played again (goal: under
// 2 s on one core; game_seconds counts the two policies' runs).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "orvane/tools/check_levels.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "Assets" / "Resources";

void CheckShipped(benchmark::State& state, bool play) {
  for (auto _ : state) {
    testsupport::TempAssets data;
    std::string error;
    const std::vector<Orvane::LevelReport> reports =
        Orvane::CheckLevels({.play = play}, {kAssets}, data.root(), &error);
    int passed = 0;
    double gameSeconds = 0;
    for (const Orvane::LevelReport& r : reports) {
      passed += r.passed() ? 1 : 0;
      if (r.bot) gameSeconds += r.bot->seconds + (r.run ? r.run->seconds : 0);
    }
    state.counters["passed"] = passed;
    state.counters["game_seconds"] = gameSeconds;
  }
}

void BM_CheckLevelsInvariants(benchmark::State& state) { CheckShipped(state, false); }
BENCHMARK(BM_CheckLevelsInvariants)->Unit(benchmark::kMillisecond);

void BM_CheckLevelsAllPlayed(benchmark::State& state) { CheckShipped(state, true); }
BENCHMARK(BM_CheckLevelsAllPlayed)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
