#pragma once
// Clock of one World. Game time is the frame time times the time scale; fixed steps, delays,
// routines, tweens and animations all run on game time.
//
//   position.x -= speed * world.time().deltaTime;  world.time().timeScale = 0.3f;  // slow motion

#include <cstdint>

namespace engine {

struct Time {
  static constexpr float kFixedStep = 0.02f;     // seconds of game time per fixed step
  static constexpr int kMaxStepsPerFrame = 8;    // fixed steps one frame runs at most
  /// The most game time one frame advances by: a longer frame (a hitch) is cut to what its
  /// fixed steps cover, and every clock of the World loses the same time.
  static constexpr float kMaxFrameTime = kFixedStep * kMaxStepsPerFrame;

  double time = 0;            // game seconds since the World started (at the current frame)
  double unscaledTime = 0;    // real seconds since the World started
  float deltaTime = 0;        // game seconds of the current frame (at most kMaxFrameTime)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  std::uint64_t frameCount = 0;
  std::uint64_t fixedStepCount = 0;

  /// The fixed step's length; the Δt of every fixed-step hook and of physics.
  static constexpr float stepTime() { return kFixedStep; }
};

}  // namespace engine
