/*
 * Checks what the Android component passes to its host bridge, using a bridge that writes each
 * call it receives into a journal as text. A test hands the component a bridge factory, which runs
 * at the first call that needs a bridge, not when the component is added. A bridge once made is
 * kept for later calls, while a factory that throws or returns nothing runs again on the next
 * call. One table of operations drives the tests that must hold for each call, and a log capture
 * opened around a call shows its warnings.
 */
#include "orvane/sdk/android_sdk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/sdk_manager.h"
#include "tests/orvane/sdk/sdk_support.h"

namespace Orvane::SdkTest {
namespace {

// The component is a parameter of the call, so the same rows run against a working, an absent and
// a failing bridge.
struct Operation {
  const char* name;
  std::function<void(AndroidSDK&)> call;
  std::string hostCall;  // what the bridge object receives
};

// Every BaseSDK operation and the host call it makes.
const Operation kOperations[] = {
    {"RewardedAdsLoadEvent", [](AndroidSDK& s) { s.RewardedAdsLoadEvent(); }, "CallSDKFunc(RewardedAdsLoad)"},
    {"ShowRewardedAdEvent", [](AndroidSDK& s) { s.ShowRewardedAdEvent(); }, "CallSDKFunc(ShowRewarded)"},
    {"InterstitialAdLoadEvent", [](AndroidSDK& s) { s.InterstitialAdLoadEvent(); }, "CallSDKFunc(InterstitialAdLoad)"},
    {"ShowInterstitialAdEvent", [](AndroidSDK& s) { s.ShowInterstitialAdEvent(); }, "CallSDKFunc(showInterstitialAd)"},
    {"BannerAdInitEvent", [](AndroidSDK& s) { s.BannerAdInitEvent(); }, "CallSDKFunc(BannerAdsInit)"},
    {"AddBannerAdEvent", [](AndroidSDK& s) { s.AddBannerAdEvent(); }, "CallSDKFunc(AddBannerAd)"},
    {"ShowBannerAdEvent", [](AndroidSDK& s) { s.ShowBannerAdEvent(); }, "CallSDKFunc(ShowBannerAd)"},
    {"HideBannerAdEvent", [](AndroidSDK& s) { s.HideBannerAdEvent(); }, "CallSDKFunc(HideBannerAd)"},
    {"CreateBannerAdEvent", [](AndroidSDK& s) { s.CreateBannerAdEvent(); }, "CallSDKFunc(CreateBannerAd)"},
    {"DestroyBannerAdEvent", [](AndroidSDK& s) { s.DestroyBannerAdEvent(); }, "CallSDKFunc(DestroyBannerAd)"},
    {"IsBannerShowEvent", [](AndroidSDK& s) { s.IsBannerShowEvent(); }, "CallSDKFunc(AppearBannerAd)"},
    {"OpenAPPinMarket", [](AndroidSDK& s) { s.OpenAPPinMarket("com.example.game"); },
     "StartViewActivity(market://details?id=com.example.game)"},
    {"StartVibrator", [](AndroidSDK& s) { s.StartVibrator(2, std::vector<std::int64_t>{10, 20, 30}); },
     "StartVibrator([10,20,30],2)"},
    {"StartVibrator without a pattern", [](AndroidSDK& s) { s.StartVibrator(4, std::nullopt); },
     "StartVibrator([0,150],4)"},
    {"AddFirebaseEventByHostra", [](AndroidSDK& s) { s.AddFirebaseEventByHostra("StarGame_3", "k", "v"); },
     "AddFirebaseEvent(StarGame_3,k,v)"},
};

// gtest builds a new fixture for each test, so the world, the journal and the count of bridges
// made start afresh.
class AndroidSDKTest : public ::testing::Test, protected SdkWorld {
 protected:
  // The factory can run long after this returns, so anything it captures by reference must live
  // until the test's last call.
  AndroidSDK& WithBridge(HostBridgeFactory factory) {
    return world.CreateObject("SDKManager").AddComponent<AndroidSDK>(std::move(factory));
  }
  // Shared with the bridge, so a test can read the journal or switch on failures after the factory
  // has been handed over.
  std::shared_ptr<RecordingBridge::Shared> host = std::make_shared<RecordingBridge::Shared>();
};

TEST_F(AndroidSDKTest, EveryOperationMakesItsHostCall) {
  AndroidSDK& sdk = WithBridge(RecordingBridge::Factory(host));
  for (const Operation& op : kOperations) {
    // The comparison below is with the whole journal; without this, the second row would find two
    // entries.
    host->calls.clear();
    engine::LogCapture log;
    op.call(sdk);
    EXPECT_EQ(host->calls, Journal{op.hostCall}) << op.name;
    EXPECT_TRUE(log.Lines().empty()) << op.name;
  }
  EXPECT_EQ(host->made, 1);  // one bridge object for the component's life
}

TEST_F(AndroidSDKTest, TheFacadeSendsTheDefaultPatternAndTheStorePageUnchanged) {
  engine::SceneObject& o = world.CreateObject("SDKManager");
  o.AddComponent<AndroidSDK>(RecordingBridge::Factory(host));
  SDKManager& m = o.AddComponent<SDKManager>();
  m.StartVibrator(3);
  // The '&' and the space would reveal any escaping: the text after "id=" must equal the argument.
  m.OpenAPPinMarket("com.example.game&x=1 2");
  m.AddFirebaseEvent("WinLevel_12", "WinLevel_12", "WinLevel_12");
  EXPECT_EQ(host->calls,
            (Journal{"StartVibrator([0,150],3)", "StartViewActivity(market://details?id=com.example.game&x=1 2)",
                     "AddFirebaseEvent(WinLevel_12,WinLevel_12,WinLevel_12)"}));
}

TEST_F(AndroidSDKTest, WithoutABridgeObjectEveryCallIsTheWarningAndSendsNothing) {
  int attempts = 0;
  AndroidSDK& sdk = WithBridge([&] {
    ++attempts;
    // An empty pointer reports "no bridge" without an exception, so the general warning is the
    // only line logged.
    return std::unique_ptr<HostBridge>();
  });
  for (const Operation& op : kOperations) {
    engine::LogCapture log;
    op.call(sdk);
    // The host's own words, as its log readers search for them.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "com.hostra.player.HostraToAndroid is not found!!"), 1u) << op.name;
    EXPECT_EQ(log.Lines().size(), 1u) << op.name;
  }
  // The table has 15 rows, so 15 attempts; a component that remembered its first failure would
  // stop at 1.
  EXPECT_EQ(attempts, static_cast<int>(std::size(kOperations)));  // tried again on each call
}

TEST_F(AndroidSDKTest, ABridgeThatCannotBeMadeIsLoggedAndTriedAgain) {
  bool hostReady = false;
  AndroidSDK& sdk = WithBridge([&]() -> std::unique_ptr<HostBridge> {
    // Read afresh at each run of the factory, so setting the flag later lets the next call
    // succeed.
    if (!hostReady)
      throw HostBridgeError("java.lang.ClassNotFoundException: com.hostra.player.HostraPlayerActivityBySDK");
    return std::make_unique<RecordingBridge>(host);
  });
  {
    engine::LogCapture log;
    sdk.ShowRewardedAdEvent();
    // A throwing factory gives two warnings, the exception's text and then the general one checked
    // below.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ClassNotFoundException"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, AndroidSDK::kNoBridgeWarning), 1u);
  }
  hostReady = true;
  sdk.ShowRewardedAdEvent();
  EXPECT_EQ(host->calls, Journal{"CallSDKFunc(ShowRewarded)"});
}

TEST_F(AndroidSDKTest, AFailureInsideTheHostIsCaughtAndLoggedOnEveryCall) {
  AndroidSDK& sdk = WithBridge(RecordingBridge::Factory(host));
  host->failing = true;
  for (const Operation& op : kOperations) {
    engine::LogCapture log;
    EXPECT_NO_THROW(op.call(sdk)) << op.name;
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "IllegalStateException: no ad provider"), 1u) << op.name;
  }
  host->failing = false;
  sdk.ShowRewardedAdEvent();  // the same bridge object goes on working
  // The failed calls left no entry, so the journal holds just the call made after the failure
  // ended.
  EXPECT_EQ(host->calls, Journal{"CallSDKFunc(ShowRewarded)"});
  EXPECT_EQ(host->made, 1);
}

TEST_F(AndroidSDKTest, ByDefaultTheBridgeComesFromTheWorldsJavaHost) {
  AndroidSDK& bare = world.CreateObject("Bare").AddComponent<AndroidSDK>();
  {
    engine::LogCapture log;
    bare.ShowRewardedAdEvent();  // no Java host: no bridge
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, AndroidSDK::kNoBridgeWarning), 1u);
  }
  // Set after the component was added and had already failed once: the world's factory is looked
  // up at the call, so a late host still serves it.
  world.System<HostSetup>().javaBridge = RecordingBridge::Factory(host);
  bare.ShowRewardedAdEvent();
  EXPECT_EQ(host->calls, Journal{"CallSDKFunc(ShowRewarded)"});
  EXPECT_NE(bare.Ajo(), nullptr);
}

}  // namespace
}  // namespace Orvane::SdkTest
