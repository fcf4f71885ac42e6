#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "orvane/game/barrier_layer.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "tests/support/temp_assets.h"

namespace {

// The fixture templates, found from this file's place in the source tree.
const std::filesystem::path kFixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "game";

constexpr int kBarriers = 60;
constexpr float kSpacing = 10;

// A level of kBarriers barriers cycling through the fixture kinds (every speed barrier with a
// change of speed), 30 gold items and the end after the last barrier.
std::string BigLevel() {
  const int ids[] = {1001, 1002, 1003, 1004, 1005};
  std::string list;
  for (int i = 0; i < kBarriers; ++i) {
    const int id = ids[i % 5];
    list += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(id) +
            ", \"positionX\": " + std::to_string(kSpacing * (i + 1)) + ", \"isATK\": " + (i % 2 ? "false" : "true") +
            ", \"isChangeSpeed\": " + (id == 1003 ? "true, \"changeSpeed\": 0.5" : "false, \"changeSpeed\": 0") + "}";
  }
  std::string gold;
  for (int i = 0; i < 30; ++i) gold += (i ? ", " : "") + std::to_string(5 + 20 * i);
  return "{\"barrierList\": [" + list + "], \"goldPosXList\": [" + gold +
         "], \"endPositionX\": " + std::to_string(kSpacing * (kBarriers + 1)) + "}";
}

struct BigTrack {
  testsupport::TempAssets overlay;  // the generated level, in front of the fixture content
  testsupport::TempAssets data;
  std::unique_ptr<engine::World> world;
  Orvane::BarrierLayer* layer = nullptr;

  BigTrack() {
    engine::SetLogEcho(false);  // every build writes its speed entries to the error log
    overlay.Write("Config/Level/00001.asset", BigLevel());
    world = std::make_unique<engine::World>(
        engine::WorldOptions{.assetRoots = {overlay.root(), kFixtures}, .dataDir = data.root()});
    Orvane::RegisterTypes(world->types());
    layer = world->Instantiate("Prefabs/Field/BarrierLayer")->GetComponent<Orvane::BarrierLayer>();
    layer->UpdateLayer();
    world->Frame(engine::Time::kFixedStep);
  }
  ~BigTrack() {
    world.reset();
    Orvane::GameManager::isStart = Orvane::GameManager::isMove = false;
    engine::SetLogEcho(true);
  }
};

}  // namespace

// UpdateLayer of the 60-barrier level: the old build marked for destruction, the new one built.
// The frame that frees the old build (and steps physics once) runs outside the timing.
static void BM_TrackRebuild60(benchmark::State& s) {
  BigTrack t;
  for (auto _ : s) {
    t.layer->UpdateLayer();
    s.PauseTiming();
    t.world->Frame(engine::Time::kFixedStep);
    s.ResumeTiming();
  }
  s.counters["objects"] = static_cast<double>(t.layer->BarrierObjList().size());
}
BENCHMARK(BM_TrackRebuild60)->Unit(benchmark::kMicrosecond);

// The same with the frame that frees the old build: what a rebuild costs the frame it runs in.
static void BM_TrackRebuild60WithFlush(benchmark::State& s) {
  BigTrack t;
  for (auto _ : s) {
    t.layer->UpdateLayer();
    t.world->Frame(engine::Time::kFixedStep);
  }
}
BENCHMARK(BM_TrackRebuild60WithFlush)->Unit(benchmark::kMicrosecond);

// One frame with one fixed step of the 60-barrier level while the track scrolls past a
// character-sized dynamic collider (fixed hooks, trigger physics, routines, tweens, animators).
static void BM_TrackScrollStep60(benchmark::State& s) {
  BigTrack t;
  t.world->RunFor(10.0, engine::Time::kFixedStep);  // every gold item placed
  engine::SceneObject& player = t.world->CreateObject("Player");
  player.AddComponent<engine::BoxCollider2D>().SetSize({1, 2});
  player.AddComponent<engine::Rigidbody2D>();
  Orvane::GameManager::isStart = Orvane::GameManager::isMove = true;
  const float end = -t.layer->EndPosX();
  for (auto _ : s) {
    t.world->Frame(engine::Time::kFixedStep);
    if (t.layer->transform().localPosition().x < end) t.layer->transform().SetLocalPosition({0, 0, 0});
  }
  s.counters["colliders"] = static_cast<double>(t.world->System<engine::Physics2D>().colliderCount());
}
BENCHMARK(BM_TrackScrollStep60)->Unit(benchmark::kMicrosecond);
