// World systems: each phase walks the systems as they stood when it began.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.h"

namespace {

struct Early : engine::WorldSystem {
  static constexpr int kOrder = -5;
  explicit Early(engine::World&) {}
  int late = 0;
  void Late(float) override { ++late; }
};

struct Spawner : engine::WorldSystem {
  static constexpr int kOrder = 5;
  explicit Spawner(engine::World& w) : world(w) {}
  engine::World& world;
  int late = 0;
  void Late(float) override {
    ++late;
    world.System<Early>();  // created mid-walk, sorted before this one
  }
};

TEST(SystemsTest, SystemCreatedDuringAPhaseNeitherRepeatsNorShiftsTheWalk) {
  engine::World w;
  Spawner& spawner = w.System<Spawner>();
  w.Frame(1.0f / 60);
  EXPECT_EQ(spawner.late, 1);
  Early* early = w.FindSystem<Early>();
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->late, 0);  // joins from the next phase
  w.Frame(1.0f / 60);
  EXPECT_EQ(spawner.late, 2);
  EXPECT_EQ(early->late, 1);
}

// Every phase it overrides, logged; the frame walks a system only in those.
struct Phases : engine::WorldSystem {
  explicit Phases(engine::World&) {}
  std::string log;
  void FixedStep(float) override { log += 'F'; }
  void Input() override { log += 'I'; }
  void Late(float) override { log += 'L'; }
  void Render() override { log += 'R'; }
};
struct PhasesOfItsBase : Phases {  // overrides nothing itself
  using Phases::Phases;
};
struct RenderOnly : engine::WorldSystem {
  explicit RenderOnly(engine::World&) {}
  int render = 0;
  void Render() override { ++render; }
};

TEST(SystemsTest, EachPhaseCallsTheSystemsThatOverrideIt) {
  engine::World w;
  Phases& phases = w.System<Phases>();
  PhasesOfItsBase& inherited = w.System<PhasesOfItsBase>();
  RenderOnly& render = w.System<RenderOnly>();
  w.Frame(engine::Time::kFixedStep);
  w.Frame(engine::Time::kFixedStep);
  EXPECT_EQ(phases.log, "FILRFILR");
  EXPECT_EQ(inherited.log, "FILRFILR");
  EXPECT_EQ(render.render, 2);
  EXPECT_EQ(engine::WorldSystem::PhasesOf<RenderOnly>(), engine::WorldSystem::kRender);
}

}  // namespace
