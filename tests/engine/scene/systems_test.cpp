// World systems: each phase walks the systems as they stood when it began.
#include <gtest/gtest.h>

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

}  // namespace
