// The rewarded-advertisement flows through the real screens and the real JNI bridge: the start
// scene of tests/fixtures/screens, the player's clicks on the real pointer path, and the Java
// host double in the embedded VM, which records what Java receives and answers from a Java
// thread of its own ("host-replies") 20 ms after the request, through NativeBridge.sendMessage.
// The revive, the larger win reward and the shop's free gold; the failure reply and a Java
// exception thrown during the request, after which each panel stays usable; the analytics
// events with their exact texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/ui/button.h"
#include "orvane/core/save_const.h"
#include "orvane/core/util.h"
#include "orvane/data/user_info_data.h"
#include "orvane/sdk/jni/native_bridge.h"
#include "tests/orvane/sdk/jni/java_host_support.h"
#include "tests/orvane/ui/panels/screens_fixture.h"

namespace Orvane::JavaTest {
namespace {

using ScreensTest::kFrame;
constexpr const char* kAdsRequest = "CallSDKFunc(ShowRewarded)";
constexpr const char* kThrown = "IllegalStateException: host double: CallSDKFunc fails on demand";

/// An analytics event as Java receives it: the one text as name, key and value.
std::string Event(const std::string& text) { return "AddFirebaseEvent(" + text + "," + text + "," + text + ")"; }

/// A death's vibration as Java receives it: the pattern, then the index.
constexpr const char* kDeathVibration = "StartVibrator([0, 70, 50, 140],1)";

/// A reply of the double, as it notes it.
std::string FromJavaThread(const std::string& reply) { return reply + " from host-replies"; }

class JavaPanelsTest : public ScreensTest::ScreensTest {
 protected:
  JavaPanelsTest() {
    world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(JavaVmEnvironment::vm());
    world.System<NativeBridgeLink>();
  }
  /// The double's reply to the request just made, once it has sent it (no frames run while it
  /// plays), and the frame that delivers it.
  std::string Answer() {
    const std::string reply = host.NextReply();
    world.Frame(kFrame);
    return reply;
  }
  static int Gold() { return UserManager::Instance().GoldNum(); }
  static UserInfoData Saved() {
    const std::optional<UserInfoData> saved = Util::ReadData<UserInfoData>(SaveConst::USER_DATA);
    EXPECT_TRUE(saved.has_value());
    return saved.value_or(UserInfoData{});
  }
  bool Interactable(const std::string& path) {
    engine::SceneObject* o = At(path);
    auto* button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
    return button && button->interactable();
  }
  /// The win panel of level 1 after a run that collected `collected` gold, 100 gold before.
  void Win(int collected) {
    UserManager::Instance().SetGoldNum(100);
    Open();
    GameManager::Instance().SetLevelGetGoleNum(collected);
    ui().ShowPanel("WinPanel", 0);
    world.Frame(kFrame);
  }

  HostDouble host;
};

TEST_F(JavaPanelsTest, ARunIsRevivedThenWonAndPaidSixTimesOverThroughTheJavaHost) {
  Unlocked(2);  // level 1 without its guide
  Open();
  DieOnLevelOne();
  EXPECT_EQ(host.Calls(), (Lines{Event("StarGame_1"), kDeathVibration, Event("ReviveLevel_1")}))
      << "the death vibrates through the host";

  Run(0.5);
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  EXPECT_EQ(host.Calls(), Lines{kAdsRequest});
  EXPECT_FALSE(GameManager::IsStart()) << "nothing before the host's reply";
  EXPECT_EQ(Answer(), FromJavaThread("ShowRewardedAd_1"));
  EXPECT_TRUE(GameManager::IsStart());
  EXPECT_TRUE(GameManager::IsMove());
  ASSERT_FALSE(pauses.got.empty());
  EXPECT_EQ(pauses.got.back(), RoleState::Resurgence);
  Run(0.6);
  EXPECT_FALSE(ui().IsPanelShow("RevivePanel"));

  // The run goes on to the end marker.
  ASSERT_TRUE(RunUntilActive("Canvas/WinPanel", 30));
  world.Frame(kFrame);  // its first frame
  EXPECT_EQ(host.Calls(), Lines{Event("WinLevel_1")}) << "the level just won";
  const int collected = GameManager::Instance().LevelGetGoleNum();
  ASSERT_GT(collected, 0);
  ASSERT_EQ(Click("Canvas/WinPanel/AdsNextBtn"), "");
  EXPECT_EQ(host.Calls(), Lines{kAdsRequest});
  EXPECT_EQ(Answer(), FromJavaThread("ShowRewardedAd_1"));
  Run(0.1);
  EXPECT_FALSE(ui().IsPanelShow("WinPanel"));
  EXPECT_EQ(Gold(), 6 * collected);
  EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), std::to_string(6 * collected));
  const UserInfoData saved = Saved();
  EXPECT_EQ(saved.goldNum, 6 * collected);
  EXPECT_EQ(saved.curLevel, 2);
  EXPECT_EQ(saved.unlockLevelIndex, 2);
  EXPECT_TRUE(host.Calls().empty()) << "nothing more asked of the host";
}

TEST_F(JavaPanelsTest, TheShopPaysAHundredForEachAdvertisementJavaReportsWatched) {
  struct Step {
    const char* outcome;  // the double's result text
    bool throws;          // CallSDKFunc throws instead of asking for the advertisement
    int gold;             // the profile's gold afterwards
  };
  const Step steps[] = {{"1", false, 100}, {"1", false, 200}, {"0", false, 200}, {"1", true, 200}, {"1", false, 300}};
  Open();
  ASSERT_EQ(Click("Canvas/MainPanel/Gold"), "");
  world.Frame(kFrame);  // the shop's first frame binds its buttons
  ASSERT_TRUE(ui().IsPanelShow("ShopPanel"));
  for (const Step& s : steps) {
    host.Command("outcome", s.outcome);
    host.Command("throw", s.throws ? "CallSDKFunc" : "");
    engine::LogCapture log;
    ASSERT_EQ(Click("Canvas/ShopPanel/FreeBg/FreeBtn"), "") << "the button stays usable";
    EXPECT_EQ(host.Calls(), Lines{kAdsRequest});
    if (s.throws)
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, kThrown), 1u);
    else
      EXPECT_EQ(Answer(), FromJavaThread(std::string("ShowRewardedAd_") + s.outcome));
    EXPECT_EQ(Gold(), s.gold);
    EXPECT_EQ(TextOf("Canvas/ShopPanel/Gold/GoldNumTXT"), std::to_string(s.gold));
    EXPECT_EQ(TextOf("Canvas/MainPanel/Gold/GoldNumTXT"), std::to_string(s.gold));
  }
  EXPECT_EQ(Saved().goldNum, 300);
  ASSERT_EQ(Click("Canvas/ShopPanel/CloseBtn"), "");
  EXPECT_FALSE(ui().IsPanelShow("ShopPanel"));
  EXPECT_TRUE(host.Calls().empty()) << "no analytics from the shop";
}

struct Misbehaviour {
  const char* name;
  bool throws;  // CallSDKFunc throws; otherwise the host answers "ShowRewardedAd_0"
};

class JavaPanelsMisbehaviourTest : public JavaPanelsTest, public ::testing::WithParamInterface<Misbehaviour> {
 protected:
  /// Sets the double to misbehave, clicks `button` and checks what Java and the log got.
  void AskAndBeRefused(const std::string& button) {
    host.Command(GetParam().throws ? "throw" : "outcome", GetParam().throws ? "CallSDKFunc" : "0");
    engine::LogCapture log;
    ASSERT_EQ(Click(button), "");
    EXPECT_EQ(host.Calls(), Lines{kAdsRequest});
    if (GetParam().throws)
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, kThrown), 1u);
    else
      EXPECT_EQ(Answer(), FromJavaThread("ShowRewardedAd_0"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  }
};

// A refusal shows the close button at once, offers the advertisement again and lets the
// count-down go on, which closes the panel; a request that failed in Java is never answered:
// the count-down stays stopped, the close button comes at its 2 s, and the player leaves by it.
TEST_P(JavaPanelsMisbehaviourTest, TheRevivePanelAfterARefusalOffersItAgainOrWaitsForThePlayer) {
  Unlocked(2);
  Open();
  DieOnLevelOne();
  host.Calls();
  Run(0.5);
  AskAndBeRefused("Canvas/RevivePanel/AdsBtn");
  const bool refused = !GetParam().throws;
  EXPECT_FALSE(GameManager::IsStart()) << "no revive";
  EXPECT_EQ(Interactable("Canvas/RevivePanel/AdsBtn"), refused);
  EXPECT_EQ(Active("Canvas/RevivePanel/CloseBtn"), refused);
  Run(1.6);
  EXPECT_TRUE(Active("Canvas/RevivePanel/CloseBtn"));
  if (refused) {
    EXPECT_TRUE(RunUntilActive("Canvas/GameFailedPanel", 5)) << "the count-down ran out";
  } else {
    Run(6);
    EXPECT_TRUE(ui().IsPanelShow("RevivePanel")) << "the stopped count-down does not close it";
    ASSERT_EQ(Click("Canvas/RevivePanel/CloseBtn"), "");
  }
  world.Frame(kFrame);  // the failed panel's first frame
  EXPECT_TRUE(ui().IsPanelShow("GameFailedPanel"));
  EXPECT_EQ(host.Calls(), Lines{Event("FailedLevel_1")});
  EXPECT_TRUE(RunUntilActive("Canvas/MainPanel/StartBtn", 3.5));
  EXPECT_EQ(UserManager::Instance().CurLevel(), 1) << "the same level again";
}

TEST_P(JavaPanelsMisbehaviourTest, TheWinPanelPaysNothingAndItsAdvertisementButtonWorksAgain) {
  Win(4);
  EXPECT_EQ(host.Calls(), Lines{Event("WinLevel_1")});
  AskAndBeRefused("Canvas/WinPanel/AdsNextBtn");
  EXPECT_EQ(Gold(), 100);
  EXPECT_TRUE(ui().IsPanelShow("WinPanel"));
  EXPECT_TRUE(Interactable("Canvas/WinPanel/AdsNextBtn"));
  // The host works again: the next advertisement pays six times over.
  host.Command("reset");
  ASSERT_EQ(Click("Canvas/WinPanel/AdsNextBtn"), "");
  EXPECT_EQ(Answer(), FromJavaThread("ShowRewardedAd_1"));
  EXPECT_EQ(Gold(), 124);
  EXPECT_EQ(Saved().goldNum, 124);
  EXPECT_EQ(UserManager::Instance().CurLevel(), 2);
}

INSTANTIATE_TEST_SUITE_P(Host, JavaPanelsMisbehaviourTest,
                         ::testing::Values(Misbehaviour{"AnswersNotWatched", false},
                                           Misbehaviour{"ThrowsDuringTheRequest", true}),
                         [](const ::testing::TestParamInfo<Misbehaviour>& i) { return std::string(i.param.name); });

TEST_F(JavaPanelsTest, AnAnalyticsCallThatThrowsInJavaLeavesTheScreensThatMakeItWorking) {
  host.Command("throw", "AddFirebaseEvent");
  Unlocked(2);
  Open();
  engine::LogCapture log;
  DieOnLevelOne();  // the start button's event threw, and the run started all the same
  EXPECT_EQ(host.Calls(), (Lines{Event("StarGame_1"), kDeathVibration, Event("ReviveLevel_1")}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "AddFirebaseEvent fails on demand"), 2u);
  Run(1.1);
  EXPECT_EQ(TextOf("Canvas/RevivePanel/DownTime/DownTimeTXT"), "4") << "its count-down runs";
  ASSERT_EQ(Click("Canvas/RevivePanel/AdsBtn"), "");
  EXPECT_EQ(Answer(), FromJavaThread("ShowRewardedAd_1"));
  EXPECT_TRUE(GameManager::IsStart());
}

}  // namespace
}  // namespace Orvane::JavaTest
