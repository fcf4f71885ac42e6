#pragma once
// The simulated host's rewarded advertisement, visible: while one plays, the window shows a
// full-screen overlay with its count-down and a skip button, and the game gets no pointer (nor
// Esc, which skips). Skipping ends the advertisement as a failure; either way the host's reply
// reaches the game through the inbox as every host reply does (orvane/sdk/simulated_host_sdk.h).
// Headless runs have no overlay: the advertisement just takes its game time.
//
//   app::AdOverlay overlay(world);
//   frontEnd.SetModal(&overlay);
#include <string>

#include "engine/render/draw_list.h"
#include "engine/sdl/front_end.h"

namespace engine {
class World;
}

namespace Orvane {
class SimulatedHostSDK;
}

namespace app {

class AdOverlay final : public engine::sdl::Modal {
 public:
  explicit AdOverlay(engine::World& world) : world_(world) {}

  /// An advertisement of the simulated host on the "SDKManager" object is playing.
  bool active() const override;
  void Draw(engine::DrawList& list) override;
  /// On the skip button: the advertisement ends unwatched.
  void Click(engine::Vec2 screen) override;
  /// Esc: the skip button's.
  void Back() override;

  /// The skip button on a screen of `screen` pixels.
  static engine::ScreenRect SkipButton(engine::Vec2 screen);
  /// The count-down as shown: whole seconds left, rounded up ("3", "2", "1").
  static std::string CountDown(float secondsLeft);

 private:
  Orvane::SimulatedHostSDK* Host() const;
  engine::World& world_;
};

}  // namespace app
