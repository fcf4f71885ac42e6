/*
 * Runs a one-object world for a second and checks its clock.
 */
#include <gtest/gtest.h>

#include "engine/world.h"

namespace {

TEST(Smoke, WorldRuns) {
  engine::World w;
  w.CreateObject("a");
  w.RunFor(1.0);
  EXPECT_NEAR(w.time().time, 1.0, 1e-6);
}

}  // namespace
