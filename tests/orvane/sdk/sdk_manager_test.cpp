#include "orvane/sdk/sdk_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/simulated_host_sdk.h"
#include "tests/orvane/sdk/sdk_support.h"

namespace Orvane::SdkTest {
namespace {

class SDKManagerTest : public ::testing::Test, protected SdkWorld {
 protected:
  /// "SDKManager" with a recording implementation and the facade, made by hand.
  RecordingSDK& WithRecordingSDK() {
    // The name matters: SDKManager::Instance() adopts an object called "SDKManager", so the tests
    // reach this recorder through the shared instance instead of having an empty object made for
    // them.
    engine::SceneObject& o = world.CreateObject("SDKManager");
    RecordingSDK& sdk = o.AddComponent<RecordingSDK>();
    o.AddComponent<SDKManager>();
    return sdk;
  }
  /// A rewarded callback that notes each outcome.
  SDKManager::_RewardedCallback Noting(std::vector<bool>& outcomes) {
    // The vector is captured by reference and must outlive the pending callback. An empty vector
    // means the callback never ran, which a plain bool could not tell apart from a false outcome.
    return [&outcomes](bool ok) { outcomes.push_back(ok); };
  }
};

// ---- the shared instance and its implementation ---------------------------------------------

TEST_F(SDKManagerTest, MadeOnDemandOnItsOwnObjectThatSurvivesSceneLoads) {
  SDKManager& m = SDKManager::Instance();
  EXPECT_EQ(m.object().name(), "SDKManager");
  EXPECT_EQ(&SDKManager::Instance(), &m);
  EXPECT_EQ(m.baseSdk(), nullptr);  // no Java host, no BaseSDK: no implementation
  // A Ref turns false once its object is destroyed, as a raw pointer would not, so it can show
  // after the load whether the facade lived on.
  engine::Ref<SDKManager> kept = m.refAs<SDKManager>();
  ASSERT_TRUE(LoadRoots(R"([{"name": "Other"}])"));
  // Destruction is completed by a frame, so survival is only proven after one has run.
  Frames(1);
  EXPECT_TRUE(kept);
  EXPECT_EQ(&SDKManager::Instance(), kept.get());
}

TEST_F(SDKManagerTest, TakesTheSceneObjectAndTheBaseSDKAuthoredThere) {
  ASSERT_TRUE(LoadRoots(R"([{"name": "Main"},
                            {"name": "SDKManager", "components": [{"type": "SDKManager"}, {"type": "SimulatedHostSDK"}]}])"));
  // "SDKManager" is the second root here, so it has to be found by name and not by its position in
  // the scene.
  engine::SceneObject* placed = world.Find("SDKManager");
  ASSERT_NE(placed, nullptr);
  SDKManager& m = SDKManager::Instance();
  EXPECT_EQ(&m.object(), placed);
  EXPECT_EQ(m.baseSdk(), placed->GetComponent<SimulatedHostSDK>());
  // Exactly one facade shows that Instance() took the authored component and did not add another
  // beside it.
  EXPECT_EQ(placed->GetComponents<SDKManager>().size(), 1u);
  // Kept through the next scene load (marked before its first frame).
  Frames(1);
  ASSERT_TRUE(LoadRoots(R"([{"name": "Other"}])"));
  Frames(1);
  EXPECT_EQ(world.Find("SDKManager"), placed);
}

TEST_F(SDKManagerTest, AnObjectWithoutTheFacadeGetsOneAndKeepsItsBaseSDK) {
  engine::SceneObject& o = world.CreateObject("SDKManager");
  RecordingSDK& sdk = o.AddComponent<RecordingSDK>();
  // The object carries only a BaseSDK, so this call has to add the facade to it, and the recorder
  // already there becomes the implementation.
  SDKManager& m = SDKManager::Instance();
  EXPECT_EQ(&m.object(), &o);
  EXPECT_EQ(m.baseSdk(), &sdk);
  EXPECT_EQ(o.GetComponents<SDKManager>().size(), 1u);
}

TEST_F(SDKManagerTest, AFacadeElsewhereForwardsToTheSharedInstance) {
  RecordingSDK& sdk = WithRecordingSDK();
  // The stray facade has no BaseSDK beside it, so whatever the recorder notes must have come by
  // way of the shared instance.
  SDKManager& stray = world.CreateObject("Elsewhere").AddComponent<SDKManager>();
  EXPECT_NE(&SDKManager::Instance(), &stray);
  stray.RewardedAdsLoad();
  std::vector<bool> outcomes;
  stray.ShowRewardedAd(Noting(outcomes));
  // The reply goes to the shared instance although the request was made on the stray one. That the
  // callback runs shows that it is kept in the shared instance, not in the facade that was called.
  SDKManager::Instance().FormAndroid("ShowRewardedAd_1");
  EXPECT_EQ(sdk.calls, (Journal{"RewardedAdsLoadEvent()", "ShowRewardedAdEvent()"}));
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(SDKManagerTest, MadeAnewOnceItsObjectIsDestroyed) {
  SDKManager& first = SDKManager::Instance();
  engine::Ref<engine::SceneObject> old = first.object().ref();
  world.Destroy(first.object());
  // Destroy only marks the object, which stays in the world until the frame completes. A lookup by
  // name alone could return it again, so Instance() has to pass over objects whose destruction is
  // pending.
  SDKManager& second = SDKManager::Instance();  // in the same frame: not the doomed one
  EXPECT_NE(&second.object(), old.get());
  EXPECT_FALSE(second.object().destroyPending());
  // The frame carries out the destruction: the old Ref becomes empty, and the replacement must
  // still be the shared instance afterwards.
  Frames(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(&SDKManager::Instance(), &second);
}

TEST_F(SDKManagerTest, ADestroyedImplementationIsLookedUpAgain) {
  RecordingSDK& first = WithRecordingSDK();
  ASSERT_EQ(SDKManager::Instance().baseSdk(), &first);
  // Only the component is destroyed, not its object. The facade must stop returning it at once,
  // without waiting for a frame, or calls would go to a dying implementation.
  world.Destroy(first);
  EXPECT_EQ(SDKManager::Instance().baseSdk(), nullptr);
  // A recorder added later is picked up by the next baseSdk() call, so a missing implementation is
  // not remembered as final.
  RecordingSDK& second = world.Find("SDKManager")->AddComponent<RecordingSDK>();
  EXPECT_EQ(SDKManager::Instance().baseSdk(), &second);
}

TEST_F(SDKManagerTest, WithAJavaHostAnAndroidSDKIsUsedEvenWhereTheSimulatedHostIsAuthored) {
  // A set factory is what counts as having a Java host. It returns a null bridge, which is enough
  // here because the test makes no host call. It is set before the load because the choice is made
  // while the scene loads.
  world.System<HostSetup>().javaBridge = [] { return std::unique_ptr<HostBridge>(); };
  ASSERT_TRUE(
      LoadRoots(R"([{"name": "SDKManager", "components": [{"type": "SDKManager"}, {"type": "SimulatedHostSDK"}]}])"));
  engine::SceneObject* o = world.Find("SDKManager");
  ASSERT_NE(o, nullptr);
  // Looked up before the test first calls Instance(), so the AndroidSDK must have been added by
  // the load itself.
  auto* android = o->GetComponent<AndroidSDK>();
  ASSERT_NE(android, nullptr);
  EXPECT_EQ(SDKManager::Instance().baseSdk(), android);
  // Asking for the implementation again must not add a second AndroidSDK.
  EXPECT_EQ(o->GetComponents<AndroidSDK>().size(), 1u);
}

// ---- forwarding -------------------------------------------------------------------------------

TEST_F(SDKManagerTest, EveryOperationForwardsToTheImplementation) {
  struct Case {
    std::function<void(SDKManager&)> call;
    std::string expected;
  };
  // Each expected text is what RecordingSDK notes for the call, so the table also pins the
  // renaming, for example AddFirebaseEvent arriving as AddFirebaseEventByHostra. StartVibrator(3)
  // arrives with "none": the facade leaves the pattern open and the implementation fills it in.
  const Case cases[] = {
      {[](SDKManager& m) { m.RewardedAdsLoad(); }, "RewardedAdsLoadEvent()"},
      {[](SDKManager& m) { m.ShowRewardedAd([](bool) {}); }, "ShowRewardedAdEvent()"},
      {[](SDKManager& m) { m.InterstitialAdLoad(); }, "InterstitialAdLoadEvent()"},
      {[](SDKManager& m) { m.ShowInterstitialAd(); }, "ShowInterstitialAdEvent()"},
      {[](SDKManager& m) { m.BannerAdInit(); }, "BannerAdInitEvent()"},
      {[](SDKManager& m) { m.AddBannerAd(); }, "AddBannerAdEvent()"},
      {[](SDKManager& m) { m.ShowBannerAd(); }, "ShowBannerAdEvent()"},
      {[](SDKManager& m) { m.HideBannerAd(); }, "HideBannerAdEvent()"},
      {[](SDKManager& m) { m.CreateBannerAd(); }, "CreateBannerAdEvent()"},
      {[](SDKManager& m) { m.DestroyBannerAd(); }, "DestroyBannerAdEvent()"},
      {[](SDKManager& m) { m.IsBannerShow([](bool) {}); }, "IsBannerShowEvent()"},
      {[](SDKManager& m) { m.AddFirebaseEvent("WinLevel_12", "WinLevel_12", "WinLevel_12"); },
       "AddFirebaseEventByHostra(WinLevel_12,WinLevel_12,WinLevel_12)"},
      {[](SDKManager& m) { m.OpenAPPinMarket("com.example.game"); }, "OpenAPPinMarket(com.example.game)"},
      {[](SDKManager& m) { m.StartVibrator(3); }, "StartVibrator(3,none)"},  // AndroidSDK makes it 0, 150
  };
  RecordingSDK& sdk = WithRecordingSDK();
  for (const Case& c : cases) {
    sdk.calls.clear();
    c.call(SDKManager::Instance());
    // The whole journal is compared, so a call forwarded twice, or one that triggers a further
    // operation, fails as well.
    EXPECT_EQ(sdk.calls, Journal{c.expected});
  }
}

TEST_F(SDKManagerTest, WithoutAnImplementationEveryCallIsALoggedNoOpThatNeverReportsSuccess) {
  // ShowRewardedAd is left out of this list because it is checked below with a callback that must
  // stay silent.
  const std::function<void(SDKManager&)> calls[] = {
      [](SDKManager& m) { m.RewardedAdsLoad(); },
      [](SDKManager& m) { m.InterstitialAdLoad(); },
      [](SDKManager& m) { m.ShowInterstitialAd(); },
      [](SDKManager& m) { m.BannerAdInit(); },
      [](SDKManager& m) { m.AddBannerAd(); },
      [](SDKManager& m) { m.ShowBannerAd(); },
      [](SDKManager& m) { m.HideBannerAd(); },
      [](SDKManager& m) { m.CreateBannerAd(); },
      [](SDKManager& m) { m.DestroyBannerAd(); },
      [](SDKManager& m) { m.IsBannerShow([](bool) {}); },
      [](SDKManager& m) { m.AddFirebaseEvent("a", "b", "c"); },
      [](SDKManager& m) { m.OpenAPPinMarket("x"); },
      [](SDKManager& m) { m.StartVibrator(1); },
  };
  SDKManager& m = SDKManager::Instance();
  ASSERT_EQ(m.baseSdk(), nullptr);
  for (const auto& call : calls) {
    // A new capture for each call, so the count of 1 belongs to that call alone.
    engine::LogCapture log;
    call(m);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no platform services"), 1u);
  }
  std::vector<bool> outcomes;
  engine::LogCapture log;
  m.ShowRewardedAd(Noting(outcomes));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ShowRewardedAd ignored"), 1u);
  // 600 frames of 1/60 s are 10 s of game time, enough to reveal a late answer. Not even false may
  // be reported, since the request was never made.
  Frames(600);
  EXPECT_TRUE(outcomes.empty());
}

// ---- replies and pending callbacks -----------------------------------------------------------

TEST_F(SDKManagerTest, ARewardedCallbackRunsOnceWithTheReply) {
  WithRecordingSDK();
  SDKManager& m = SDKManager::Instance();
  std::vector<bool> outcomes;
  m.ShowRewardedAd(Noting(outcomes));
  EXPECT_TRUE(outcomes.empty());  // never before it returns
  m.FormAndroid("ShowRewardedAd_1");
  EXPECT_EQ(outcomes, std::vector<bool>{true});
  // The first reply used up the callback, so an identical second one must leave the list at a
  // single true.
  m.FormAndroid("ShowRewardedAd_1");
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(SDKManagerTest, RewardedReplyTable) {
  struct Case {
    std::string reply;
    std::vector<bool> outcomes;
  };
  // The reply is split at underscores. The first part selects the request and must match exactly,
  // including case; the second means yes only if it is "1"; further parts are ignored. So
  // "ShowRewardedAd_0_1" gives false, while "showRewardedAd_1" matches nothing and leaves the
  // callback pending.
  const Case cases[] = {
      {"ShowRewardedAd_1", {true}},   {"ShowRewardedAd_0", {false}},
      {"ShowRewardedAd_2", {false}},  {"ShowRewardedAd", {false}},  // no result part: no
      {"ShowRewardedAd_1_9", {true}}, {"ShowRewardedAd_0_1", {false}},
      {"IsBannerShow_1", {}},         {"Unknown_1", {}},
      {"showRewardedAd_1", {}},       {"", {}},
  };
  WithRecordingSDK();
  for (const Case& c : cases) {
    std::vector<bool> outcomes;
    SDKManager::Instance().ShowRewardedAd(Noting(outcomes));
    SDKManager::Instance().FormAndroid(c.reply);
    EXPECT_EQ(outcomes, c.outcomes) << c.reply;
    // Done after the comparison, because it may add a false to the list, and inside the loop body,
    // because the pending callback refers to this round's vector.
    SDKManager::Instance().CallBackRewarded(false);  // clears what the reply left pending
  }
}

TEST_F(SDKManagerTest, ASecondRequestReplacesThePendingCallback) {
  WithRecordingSDK();
  SDKManager& m = SDKManager::Instance();
  std::vector<bool> first, second;
  m.ShowRewardedAd(Noting(first));
  m.ShowRewardedAd(Noting(second));
  // One reply answers both requests, and only the newer callback hears of it. The replaced one is
  // dropped without being told false.
  m.FormAndroid("ShowRewardedAd_1");
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(SDKManagerTest, AReplyWithNothingPendingChangesNothing) {
  RecordingSDK& sdk = WithRecordingSDK();
  SDKManager& m = SDKManager::Instance();
  // Early replies must be dropped, not stored: a remembered "1" would answer the later request
  // with true, while the list below must hold only the false of the real reply.
  m.FormAndroid("ShowRewardedAd_1");
  m.FormAndroid("IsBannerShow_1");
  std::vector<bool> outcomes;
  m.ShowRewardedAd(Noting(outcomes));
  m.FormAndroid("ShowRewardedAd_0");
  EXPECT_EQ(outcomes, std::vector<bool>{false});
  EXPECT_EQ(sdk.calls, Journal{"ShowRewardedAdEvent()"});
}

TEST_F(SDKManagerTest, BannerReplyTable) {
  struct Case {
    std::string reply;
    std::vector<bool> answers;
  };
  const Case cases[] = {
      {"IsBannerShow_1", {true}}, {"IsBannerShow_0", {false}},  {"IsBannerShow_2", {false}},
      {"IsBannerShow", {false}},  {"IsBannerShow_1_0", {true}}, {"ShowRewardedAd_1", {}},
  };
  WithRecordingSDK();
  for (const Case& c : cases) {
    std::vector<bool> answers;
    // The answer list lives for one round only, so the query is cleared at the end of the round,
    // which matters for the "ShowRewardedAd_1" case that leaves it pending.
    SDKManager::Instance().IsBannerShow([&](bool shown) { answers.push_back(shown); });
    SDKManager::Instance().FormAndroid(c.reply);
    SDKManager::Instance().FormAndroid(c.reply);  // a second reply finds nothing pending
    EXPECT_EQ(answers, c.answers) << c.reply;
    SDKManager::Instance().CallBackIsBannerShow(false);
  }
}

TEST_F(SDKManagerTest, ARequestFromInsideTheCallbackStaysPending) {
  WithRecordingSDK();
  SDKManager& m = SDKManager::Instance();
  std::vector<bool> outcomes;
  // The facade has to take the callback out before running it. If it cleared the slot afterwards,
  // the request made in here would be wiped and the second reply would find nothing; as it is, "1"
  // yields true and then "0" reaches the inner callback as false.
  m.ShowRewardedAd([&](bool ok) {
    outcomes.push_back(ok);
    m.ShowRewardedAd(Noting(outcomes));  // e.g. the shop asking for the next advertisement
  });
  m.FormAndroid("ShowRewardedAd_1");
  m.FormAndroid("ShowRewardedAd_0");
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

TEST_F(SDKManagerTest, RepliesArriveThroughTheInboxFromAnyThreadOnTheNextFrame) {
  WithRecordingSDK();
  std::vector<bool> outcomes;
  SDKManager::Instance().ShowRewardedAd(Noting(outcomes));
  // The message names the target object, the method and its argument. Joining first guarantees
  // that it has been posted, so the empty list below shows that delivery waits for the frame and
  // does not happen on the posting thread.
  std::thread host([&] { world.inbox().Post({"SDKManager", "FormAndroid", "ShowRewardedAd_1"}); });
  host.join();
  EXPECT_TRUE(outcomes.empty());
  Frames(1);
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

}  // namespace
}  // namespace Orvane::SdkTest
