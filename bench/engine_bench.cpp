#include <benchmark/benchmark.h>

#include "engine/world.h"

static void BM_Empty(benchmark::State& s) {
  engine::World w;
  for (auto _ : s) w.Frame(1.0f / 60);
}
BENCHMARK(BM_Empty);
