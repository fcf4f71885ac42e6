#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/world.h"
#include "engine/time/timers.h"
#include "orvane/core/timer_manager.h"
#include "orvane/register.h"

// One scheduler pass over pending timers that are not due (the common frame).
static void BM_TimerSchedulerAdvance(benchmark::State& s) {
  engine::World w;
  auto& timers = w.System<engine::TimerScheduler>();
  std::vector<engine::TimerHandle> handles(static_cast<std::size_t>(s.range(0)));
  for (auto& h : handles) timers.In(1e9f, [] {}, h);
  for (auto _ : s) timers.Late(1.0f / 60);
  s.SetItemsProcessed(s.iterations() * s.range(0));
}
BENCHMARK(BM_TimerSchedulerAdvance)->Arg(100);

// A whole frame with running count-downs: the manager's pass plus the scheduler's.
static void BM_CountdownFrame(benchmark::State& s) {
  engine::World w;
  Orvane::RegisterTypes(w.types());
  auto& timers = Orvane::TimerManager::Instance();
  for (int i = 0; i < s.range(0); ++i) timers.CountdownTimer(1e9f, "Bench", [](std::string) {});
  w.Frame(1.0f / 60);
  for (auto _ : s) w.Frame(1.0f / 60);
  s.SetItemsProcessed(s.iterations() * s.range(0));
}
BENCHMARK(BM_CountdownFrame)->Arg(100);
