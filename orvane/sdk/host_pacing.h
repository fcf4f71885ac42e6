#pragma once
// HostPacing: a headless run keeps to a Java host's clock while it waits for the host's answer.
// Headless frames run as fast as they can, but a Java host answers on the wall clock: a reply it
// sends 20 ms after the request would otherwise arrive minutes of game time later, long after
// the panel that asked has given up. While SDKManager waits for a Java host's reply (a rewarded
// advertisement, the banner query), each frame is held to its length in real time, so a reply
// sent S seconds after the request arrives about S game seconds later, as on a phone. With the
// simulated host (it answers on game time), or with no reply awaited, nothing is held.
//
//   HostPacing pacing;
//   while (running) {
//     pacing.Hold(world, frameSeconds);
//     world.Frame(frameSeconds);
//   }
//
// A request whose host call failed keeps its callback pending (no reply comes), so the rest of
// such a run, or the time until the next request, keeps to the clock.
#include <chrono>
#include <optional>

namespace engine {
class World;
}

namespace Orvane {

class HostPacing {
 public:
  /// Call before each frame of `frameSeconds`: returns at once, or, while `world` waits for a
  /// Java host's reply, once `frameSeconds` have passed since the previous frame began.
  void Hold(engine::World& world, float frameSeconds);

 private:
  std::optional<std::chrono::steady_clock::time_point> lastFrame_;  // begin of the last held frame
};

}  // namespace Orvane
