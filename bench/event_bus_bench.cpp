// One event delivered to ten handlers through the bus, against ten direct std::function calls.
// Every allocation of this binary is counted, so the bus benchmark also reports (and fails on)
// allocations per post once it is warm.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "orvane/core/event_bus.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}

// Out of line, so that the compiler does not pair an inlined malloc with a free at a call site.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  const std::uint64_t before = allocations.load();
  for (auto _ : state) bus.Post(EventCMD::GOLD_NUM_CHANGE, value++);
  const std::uint64_t allocated = allocations.load() - before;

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
