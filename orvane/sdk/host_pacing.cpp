/*
 * Sleeps before a frame while a Java host's reply is awaited.
 */
#include "orvane/sdk/host_pacing.h"

#include <thread>

#include "engine/scene/world.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/sdk_manager.h"

namespace Orvane {

void HostPacing::Hold(engine::World& world, float frameSeconds) {
  const HostSetup* setup = world.FindSystem<HostSetup>();
  if (!setup || !setup->javaBridge || !SDKManager::AwaitsReply(world)) {
    // Forgetting the time makes the first frame of the next wait start unheld.
    lastFrame_.reset();
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
  // A time already past returns at once, so slow frames gain no delay.
  if (lastFrame_) std::this_thread::sleep_until(*lastFrame_ + frame);
  lastFrame_ = Clock::now();
}

}  // namespace Orvane
