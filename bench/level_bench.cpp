// Fixed steps of the bench levels (bench/bench_levels.h): 200, 2,000 and 20,000 trigger zones
// at the same density, so whatever grows with the size is work done for zones far from the
// character. Each step is one World frame of exactly one fixed step (0.02 s).
//
// - BM_LevelStepFloor: the baseline of the two below, the least a step of the engine alone must
//   do (benchfixture::Floor); it reports the same events per step as BM_LevelStep.
// - BM_LevelStep: the engine alone (benchfixture::Track).
// - BM_LevelStepWithReferencePlayer: the play field played by the reference player
//   (benchfixture::PlayedLevel).
// - BM_LevelRun60: one whole 60 s run with the reference player, from an empty World (scene
//   load and level build included) to the end of the minute.
// - BM_LevelStartUp: from an empty World to the run under way (the start scene loaded, the
//   level read and built, the start button pressed: StartLevel), then the World torn down;
//   `start_ms` and `teardown_ms` split it.
//
// The steps report the heap allocations per step (allocs/step) and the share of steps with the
// run going (running, 1 when nobody died or won); with the reference player also the boss
// attacks per 1,000 steps (attacks/kstep: the same on every size, as every lap of every level
// has the same sections) and the allocations per boss visit (allocs/visit: the measured steps'
// allocations over the attacks begun in them). With the reference player the measured steps
// follow a warm-up, untimed, that lasts until the second attack has begun: the first visit may
// allocate (tween records, routine frames, timer events and lists reaching their room), later
// ones should not, and neither should a step of the engine alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "bench/alloc_count.h"
#include "bench/level_fixture.h"
#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/simulate.h"

namespace {

template <class Level>
void MeasureSteps(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  engine::Physics2D& physics = level.world().template System<engine::Physics2D>();
  double allocations = 0, events = 0, running = 0;
  int attacksBefore = 0;
  if constexpr (requires { level.attacksBegun(); }) {
    const int first = level.attacksBegun();
    while (level.attacksBegun() < first + 2) level.Step();  // the first visit is over
    attacksBefore = level.attacksBegun();
  }
  for (auto _ : state) {
    const std::uint64_t before = bench::AllocationCount();
    level.Step();
    allocations += static_cast<double>(bench::AllocationCount() - before);
    events += static_cast<double>(physics.lastStep().events);
    running += Orvane::GameManager::isStart ? 1 : 0;
  }
  using benchmark::Counter;
  state.counters["allocs/step"] = Counter(allocations, Counter::kAvgIterations);
  state.counters["events/step"] = Counter(events, Counter::kAvgIterations);
  state.counters["running"] = Counter(running, Counter::kAvgIterations);
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
  if constexpr (requires { level.attacksBegun(); }) {
    const int attacks = level.attacksBegun() - attacksBefore;
    state.counters["attacks/kstep"] = Counter(1000.0 * attacks, Counter::kAvgIterations);
    if (attacks > 0) state.counters["allocs/visit"] = allocations / attacks;
  }
}

void BM_LevelStepFloor(benchmark::State& state) {
  benchfixture::Floor floor(static_cast<int>(state.range(0)));
  const long before = floor.events();
  for (auto _ : state) floor.Step();
  state.counters["events/step"] =
      benchmark::Counter(static_cast<double>(floor.events() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelStepFloor)->ArgName("zones")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_LevelStep(benchmark::State& state) { MeasureSteps<benchfixture::Track>(state); }
BENCHMARK(BM_LevelStep)->ArgName("zones")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_LevelStepWithReferencePlayer(benchmark::State& state) { MeasureSteps<benchfixture::PlayedLevel>(state); }
BENCHMARK(BM_LevelStepWithReferencePlayer)
    ->ArgName("zones")
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);

void BM_LevelRun60(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  engine::SetLogEcho(false);
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempAssets data;
    state.ResumeTiming();
    engine::World world(benchfixture::LevelOptions(data));
    Orvane::RegisterTypes(world.types());
    world.LoadScene(Orvane::kStartScene);
    const Orvane::SimulateResult r = Orvane::Simulate(world, {.level = zones, .policy = "bot", .maxSeconds = 60});
    if (r.result != "timeout") state.SkipWithError("the reference player did not play the whole minute");
  }
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}
BENCHMARK(BM_LevelRun60)->ArgName("zones")->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LevelStartUp(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  engine::SetLogEcho(false);
  using Clock = std::chrono::steady_clock;
  double start = 0, teardown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::TempAssets data;
    state.ResumeTiming();
    const Clock::time_point t0 = Clock::now();
    std::optional<engine::World> world(std::in_place, benchfixture::LevelOptions(data));
    Orvane::RegisterTypes(world->types());
    world->LoadScene(Orvane::kStartScene);
    double begin = 0;
    std::string problem;
    if (!Orvane::StartLevel(*world, {.level = zones, .frameSeconds = engine::Time::kFixedStep}, begin, problem))
      state.SkipWithError(problem.c_str());
    const Clock::time_point t1 = Clock::now();
    world.reset();
    const Clock::time_point t2 = Clock::now();
    start += std::chrono::duration<double, std::milli>(t1 - t0).count();
    teardown += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  using benchmark::Counter;
  state.counters["start_ms"] = Counter(start, Counter::kAvgIterations);
  state.counters["teardown_ms"] = Counter(teardown, Counter::kAvgIterations);
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}
BENCHMARK(BM_LevelStartUp)->ArgName("zones")->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
