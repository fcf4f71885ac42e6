// Headless frames keep to the clock only while the game waits for a Java host's reply.
#include "orvane/sdk/host_pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/sdk_manager.h"
#include "tests/orvane/sdk/sdk_support.h"

namespace Orvane::SdkTest {
namespace {

using Clock = std::chrono::steady_clock;

class HostPacingTest : public ::testing::Test, protected SdkWorld {
 protected:
  /// "SDKManager" on the simulated host, or on a Java host (a recording bridge).
  void Host(bool java) {
    if (java)
      world.System<HostSetup>().javaBridge = RecordingBridge::Factory(std::make_shared<RecordingBridge::Shared>());
    ASSERT_TRUE(
        LoadRoots(R"([{"name": "SDKManager", "components": [{"type": "SDKManager"}, {"type": "SimulatedHostSDK"}]}])"));
    Frames(1);
  }
  /// Real seconds that `frames` held frames of `frameSeconds` take, frames played in between.
  double Held(int frames, float frameSeconds) {
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
      pacing.Hold(world, frameSeconds);
      world.Frame(kFrame);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  HostPacing pacing;
};

TEST_F(HostPacingTest, WhileAJavaHostsReplyIsAwaitedEachFrameTakesItsLengthInRealTime) {
  Host(true);
  SDKManager::Instance().ShowRewardedAd([](bool) {});
  EXPECT_TRUE(SDKManager::AwaitsReply(world));
  EXPECT_GE(Held(6, 0.02f), 0.1) << "five frames after the first";
}

struct UnheldCase {
  const char* name;
  bool java;
  bool asked;    // a rewarded advertisement was asked for
  bool replied;  // and its reply has come
};

class HostPacingUnheldTest : public HostPacingTest, public ::testing::WithParamInterface<UnheldCase> {};

TEST_P(HostPacingUnheldTest, NothingIsHeldWithoutAJavaHostOrWithoutAReplyAwaited) {
  const UnheldCase& c = GetParam();
  Host(c.java);
  if (c.asked) SDKManager::Instance().ShowRewardedAd([](bool) {});
  if (c.replied) {
    world.inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_0"});
    Frames(1);
  }
  EXPECT_LT(Held(3, 5.0f), 2.5) << "frames of 5 s, not held";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostPacingUnheldTest,
                         ::testing::Values(UnheldCase{"JavaHostNothingAsked", true, false, false},
                                           UnheldCase{"SimulatedHostAnswersOnGameTime", false, true, false},
                                           UnheldCase{"JavaHostsReplyHasCome", true, true, true}),
                         [](const ::testing::TestParamInfo<UnheldCase>& i) { return std::string(i.param.name); });

TEST_F(HostPacingTest, ABannerQueryIsAReplyAwaitedToo) {
  Host(true);
  EXPECT_FALSE(SDKManager::AwaitsReply(world));
  SDKManager::Instance().IsBannerShow([](bool) {});
  EXPECT_TRUE(SDKManager::AwaitsReply(world));
  world.inbox().Post({"SDKManager", "FormAndroid", "IsBannerShow_1"});
  Frames(1);
  EXPECT_FALSE(SDKManager::AwaitsReply(world));
}

}  // namespace
}  // namespace Orvane::SdkTest
