// The monkey's pace: game seconds a random player plays (with every invariant checked after
// every frame) per second of CPU, over whole sessions of the shipped game.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/base/log.h"
#include "orvane/tools/monkey.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kTree = std::filesystem::path(__FILE__).parent_path().parent_path();

void BM_MonkeySessions(benchmark::State& state) {
  const bool echo = engine::SetLogEcho(false);
  testsupport::TempAssets scripts;  // where a broken session's script would go
  const Orvane::MonkeyOptions o{.seed = 4, .sessions = 2, .seconds = 240, .scriptFolder = scripts.root()};
  double played = 0;
  for (auto _ : state) {
    const Orvane::MonkeyReport r = Orvane::RunMonkey(o, {kTree / "Assets/Resources"});
    if (r.broken) state.SkipWithError(r.broken->invariant.c_str());
    played += r.gameSeconds;
  }
  // Per second of CPU: the process's, as the benchmark measures it.
  state.counters["game_s_per_cpu_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  engine::SetLogEcho(echo);
}
BENCHMARK(BM_MonkeySessions)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
