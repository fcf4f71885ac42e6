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

  /// Whether game time `now` has reached `due`, a time set at game time `from`: the one rule of
  /// the timer scheduler, delayed calls, routines and RunFor. Frame times are floats, and summed
  /// they miss a delay that is a whole number of frames by up to 2^-24 of the time passed (fifty
  /// frames of 0.02f make 0.99999998 s); a due time within a millionth of its span (at least a
  /// microsecond) counts as reached, far above that rounding and far below a frame.
  static constexpr bool Reached(double due, double from, double now) {
    const double span = due - from;
    return now >= due - kDueTolerance * (span > 1 ? span : 1.0);
  }
  static constexpr double kDueTolerance = 1e-6;  // per second of span
};

}  // namespace engine
