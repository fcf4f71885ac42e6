// One fixed physics step of a scrolling level track: 200 static zone colliders (two under each
// of 100 barrier roots) under one track root that moves every step, and the character's dynamic
// body standing in the way, overlapping a few zones at any time.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace {

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::Physics2D;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

constexpr int kBarriers = 100;  // two zones each
constexpr float kSpacing = 1.5f;
constexpr float kTrackStart = 3;
constexpr float kTrackEnd = -kBarriers * kSpacing - 3;

class Counter : public engine::Component {
 public:
  long events = 0;

 protected:
  void OnTriggerBegin(Collider2D&) override { ++events; }
  void OnTriggerEnd(Collider2D&) override { ++events; }
};

// Moves the track left by `speed` each fixed step; back to the start once it has passed.
class Scroller : public engine::Component {
 public:
  float perStep = 0.1f;

 protected:
  void OnFixedStep() override {
    Vec3 p = transform().localPosition();
    p.x = p.x < kTrackEnd ? kTrackStart : p.x - perStep;
    transform().SetLocalPosition(p);
  }
};

struct Track {
  SceneObject* root;
  Counter* counter;
};

Track Build(World& w) {
  SceneObject& actor = w.CreateObject("Character");
  actor.AddComponent<engine::Rigidbody2D>();
  auto& body = actor.AddComponent<BoxCollider2D>();
  body.SetSize({0.8f, 1.6f});
  auto& counter = actor.AddComponent<Counter>();

  SceneObject& root = w.CreateObject("Track");
  root.transform().SetLocalPosition({kTrackStart, 0, 0});
  for (int i = 0; i < kBarriers; ++i) {
    SceneObject& barrier = w.CreateObject("Barrier" + std::to_string(i), &root);
    barrier.transform().SetLocalPosition({static_cast<float>(i) * kSpacing, 0, 0});
    for (int k = 0; k < 2; ++k) {
      SceneObject& zone = w.CreateObject(k == 0 ? "Enter" : "Out", &barrier);
      zone.transform().SetLocalPosition({k * 0.7f, k == 0 ? -0.5f : 0.5f, 0});
      auto& c = zone.AddComponent<BoxCollider2D>();
      c.SetSize({0.4f, 1.2f});
      c.isTrigger = true;
    }
  }
  return {&root, &counter};
}

// Physics2D::FixedStep alone; the track is moved by hand before each step, as the fixed-step
// hooks would. Arg: track speed in thousandths of a unit per step; second arg 1 = place every
// body every step.
void BM_PhysicsFixedStep(benchmark::State& state) {
  World w;
  Track t = Build(w);
  Physics2D& physics = w.System<Physics2D>();
  physics.SetExactPlacement(state.range(1) != 0);
  const float perStep = static_cast<float>(state.range(0)) / 1000.0f;
  double moved = 0, events = 0;
  for (auto _ : state) {
    Vec3 p = t.root->transform().localPosition();
    p.x = p.x < kTrackEnd ? kTrackStart : p.x - perStep;
    t.root->transform().SetLocalPosition(p);
    physics.FixedStep(engine::Time::stepTime());
    moved += static_cast<double>(physics.lastStep().bodiesMoved);
    events += static_cast<double>(physics.lastStep().events);
  }
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
  state.counters["moved/step"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
  state.counters["events/step"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(t.counter->events);
}
BENCHMARK(BM_PhysicsFixedStep)
    ->ArgNames({"milliunits", "exact"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// A whole World frame of exactly one fixed step (0.02 s), the track moved by its fixed-step hook.
void BM_WorldFrameOneFixedStep(benchmark::State& state) {
  World w;
  Track t = Build(w);
  t.root->AddComponent<Scroller>().perStep = 0.1f;
  w.Frame(0);  // first-frame hooks
  for (auto _ : state) w.Frame(engine::Time::stepTime());
  benchmark::DoNotOptimize(t.counter->events);
}
BENCHMARK(BM_WorldFrameOneFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
