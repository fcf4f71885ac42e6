#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/scene/world.h"
#include "engine/time/tween.h"

// One frame with N float tweens running (long enough never to finish while measured).
static void BM_TweenFrame(benchmark::State& s) {
  engine::World w;
  std::vector<float> values(static_cast<std::size_t>(s.range(0)));
  auto& tweens = w.System<engine::Tweens>();
  for (float& v : values) tweens.Float([&v] { return v; }, [&v](float x) { v = x; }, 1, 1e9f);
  for (auto _ : s) w.Frame(1.0f / 60);
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_TweenFrame)->Arg(10)->Arg(100)->Arg(1000);

// Starting and killing one tween while N others run (handles look tweens up by id).
static void BM_TweenStartKill(benchmark::State& s) {
  engine::World w;
  float v = 0;
  auto& tweens = w.System<engine::Tweens>();
  for (int i = 0; i < s.range(0); ++i) tweens.Float([&v] { return v; }, [&v](float x) { v = x; }, 1, 1e9f);
  for (auto _ : s) {
    engine::TweenHandle h =
        tweens.Float([&v] { return v; }, [&v](float x) { v = x; }, 1, 1).SetEase(engine::Ease::OutExpo);
    h.Cancel();
  }
  w.Frame(1.0f / 60);
}
BENCHMARK(BM_TweenStartKill)->Arg(10)->Arg(100)->Arg(1000);

// One frame with N active animators whose bool flips every frame.
static void BM_AnimatorFrame(benchmark::State& s) {
  engine::World w;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->states = {"Idle", "Run"};
  controller->transitions = {{0, 1, std::nullopt, {{"run", engine::AnimatorParamKind::Bool, true}}},
                             {1, 0, std::nullopt, {{"run", engine::AnimatorParamKind::Bool, false}}}};
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < s.range(0); ++i) {
    auto& a = w.CreateObject("a").AddComponent<engine::Animator>();
    a.SetController(controller);
    animators.push_back(&a);
  }
  bool run = false;
  for (auto _ : s) {
    run = !run;
    for (auto* a : animators) a->SetBool("run", run);
    w.Frame(1.0f / 60);
  }
}
BENCHMARK(BM_AnimatorFrame)->Arg(10)->Arg(100)->Arg(1000);
