// Fixed steps of the bench levels (bench/bench_levels.h): 200, 2,000 and 20,000 trigger zones
// at the same density, so whatever grows with the size is work done for zones far from the
// character. Every figure is one World frame of exactly one fixed step (0.02 s).
//
// - BM_LevelStep: the level's track as the game builds and scrolls it (BarrierLayer: the
//   barrier templates, the scrolling step, its progress post on the event bus) past a
//   character-sized dynamic collider that nothing else listens to: the engine's frame alone.
// - BM_LevelStepWithReferencePlayer: the whole play field with the real character, played by
//   the reference player (simulate's "bot" policy) deciding before every frame.
// - BM_LevelRun60: one whole 60 s run with the reference player, from an empty World (scene
//   load and level build included) to the end of the minute.
//
// Each reports the heap allocations per step (allocs/step), which must be 0 in steady state.
// A track that reaches its end is put back to its start, so a long measurement keeps scrolling.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/alloc_counter.h"
#include "bench/bench_levels.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/simulate.h"
#include "tests/support/temp_assets.h"

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "game";

// The bench levels, written once for the whole process in front of the fixture content.
const std::filesystem::path& LevelRoot() {
  static const testsupport::TempAssets root;
  static const bool written = [] {
    for (int zones : benchlevels::kSizes) benchlevels::WriteBenchLevel(root.root(), zones);
    return true;
  }();
  (void)written;
  return root.root();
}

engine::WorldOptions Options(const testsupport::TempAssets& data) {
  return {.assetRoots = {LevelRoot(), kFixtures}, .dataDir = data.root()};
}

// Puts the track back to its start before it reaches its end marker.
void Wrap(Orvane::BarrierLayer& layer, int zones) {
  if (layer.transform().localPosition().x < -(benchlevels::EndPosition(zones) - 10))
    layer.transform().SetLocalPosition({0, 0, 0});
}

struct Steps {
  double allocations = 0;
  double events = 0;
  double running = 0;
};

void Report(benchmark::State& state, const Steps& s, engine::World& world) {
  using benchmark::Counter;
  state.counters["allocs/step"] = Counter(s.allocations, Counter::kAvgIterations);
  state.counters["events/step"] = Counter(s.events, Counter::kAvgIterations);
  state.counters["running"] = Counter(s.running, Counter::kAvgIterations);
  state.counters["colliders"] = static_cast<double>(world.System<engine::Physics2D>().colliderCount());
}

void BM_LevelStep(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  engine::SetLogEcho(false);  // every build logs its speed entries
  {
    testsupport::TempAssets data;
    engine::World world(Options(data));
    Orvane::RegisterTypes(world.types());
    Orvane::UserManager::Instance().SetCurLevel(zones);
    Orvane::BarrierLayer& layer =
        *world.Instantiate("Prefabs/Field/BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
    layer.UpdateLayer();
    engine::SceneObject& character = world.CreateObject("Character");
    auto& box = character.AddComponent<engine::BoxCollider2D>();
    box.size = {0.6f, 1.8f};
    box.offset = {0, 0.9f};
    character.AddComponent<engine::Rigidbody2D>();
    Orvane::GameManager::isStart = Orvane::GameManager::isMove = true;
    world.RunFor(3.0, engine::Time::kFixedStep);  // every gold item placed
    engine::Physics2D& physics = world.System<engine::Physics2D>();

    Steps s;
    for (auto _ : state) {
      const std::uint64_t before = benchalloc::Count();
      world.Frame(engine::Time::kFixedStep);
      s.allocations += static_cast<double>(benchalloc::Count() - before);
      s.events += static_cast<double>(physics.lastStep().events);
      s.running += Orvane::GameManager::isStart ? 1 : 0;
      Wrap(layer, zones);
    }
    Report(state, s, world);
  }
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}
BENCHMARK(BM_LevelStep)->ArgName("zones")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The play field prepared and started as simulate does it, with the reference player.
struct PlayedLevel {
  explicit PlayedLevel(int zones) : world(Options(data)) {
    Orvane::RegisterTypes(world.types());
    world.LoadScene(Orvane::kPlayFieldScene);
    world.Frame(engine::Time::kFixedStep);
    Orvane::UserManager& user = Orvane::UserManager::Instance();
    user.SetUnlockLevelIndex(zones);
    user.SetCurLevel(zones);
    Orvane::PrepareRun();
    world.Frame(engine::Time::kFixedStep);
    bot = std::make_unique<Orvane::ReferencePlayer>(world);
    Orvane::StartRun();
    layer = world.Find("BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
  }
  ~PlayedLevel() {
    bot.reset();
    Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  }
  void Frame() {
    bot->Act();
    world.Frame(engine::Time::kFixedStep);
  }

  testsupport::TempAssets data;
  engine::World world;
  std::unique_ptr<Orvane::ReferencePlayer> bot;
  Orvane::BarrierLayer* layer = nullptr;
};

void BM_LevelStepWithReferencePlayer(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  engine::SetLogEcho(false);
  {
    PlayedLevel level(zones);
    for (int i = 0; i < 150; ++i) level.Frame();  // every gold item placed
    engine::Physics2D& physics = level.world.System<engine::Physics2D>();
    Steps s;
    for (auto _ : state) {
      const std::uint64_t before = benchalloc::Count();
      level.Frame();
      s.allocations += static_cast<double>(benchalloc::Count() - before);
      s.events += static_cast<double>(physics.lastStep().events);
      s.running += Orvane::GameManager::isStart ? 1 : 0;
      Wrap(*level.layer, zones);
    }
    Report(state, s, level.world);
  }
  engine::SetLogEcho(true);
}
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
    engine::World world(Options(data));
    Orvane::RegisterTypes(world.types());
    world.LoadScene(Orvane::kPlayFieldScene);
    const Orvane::SimulateResult r =
        Orvane::Simulate(world, {.level = zones, .policy = "bot", .maxSeconds = 60});
    if (r.result != "timeout") state.SkipWithError("the reference player did not play the whole minute");
  }
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
  engine::SetLogEcho(true);
}
BENCHMARK(BM_LevelRun60)->ArgName("zones")->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
