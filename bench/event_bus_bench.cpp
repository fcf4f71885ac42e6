// One event delivered to ten handlers through the bus, against ten direct std::function calls.
// The bus benchmark also reports (and fails on) allocations per post once it is warm.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/alloc_count.h"
#include "orvane/core/event_bus.h"

namespace Orvane::Bench {

class GoldCounter : public Subscriber {
 public:
  void GoldNumChnage(int num) { total += num; }
  std::int64_t total = 0;

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&GoldCounter::GoldNumChnage>(EventCMD::GOLD_NUM_CHANGE);
  }
};

void BM_BusPostToTenHandlers(benchmark::State& state) {
  EventBus bus;
  std::array<GoldCounter, 10> counters;
  for (GoldCounter& c : counters) bus.Register(c);
  bus.Post(EventCMD::GOLD_NUM_CHANGE, 0);  // warm: the queue has its storage

  int value = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) bus.Post(EventCMD::GOLD_NUM_CHANGE, value++);
  const std::uint64_t allocated = bench::AllocationCount() - before;

  state.counters["allocs_per_post"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
  if (allocated != 0) state.SkipWithError("posting allocated");
  benchmark::DoNotOptimize(counters[0].total);
  for (GoldCounter& c : counters) bus.UnRegister(c);
}
BENCHMARK(BM_BusPostToTenHandlers);

void BM_DirectTenFunctions(benchmark::State& state) {
  std::array<GoldCounter, 10> counters;
  std::vector<std::function<void(int)>> handlers;
  for (GoldCounter& c : counters) handlers.emplace_back([&c](int num) { c.GoldNumChnage(num); });

  int value = 0;
  for (auto _ : state) {
    const int v = value++;
    for (const auto& h : handlers) h(v);
  }
  benchmark::DoNotOptimize(counters[0].total);
}
BENCHMARK(BM_DirectTenFunctions);

}  // namespace Orvane::Bench
