// The platform services over the real JNI bridge, against a Java VM running the host double
// (tests/orvane/sdk/jni/java): the calls and their arguments as Java receives them, the
// replies from a Java thread, thrown Java exceptions, missing classes and methods, calls from
// threads the VM does not know, and messages from Java before the engine runs. The
// advertisement flows below make the SDKManager calls of the revive, win and shop panels, in
// their order; java_host_panels_test.cpp drives the same flows through the panels' buttons.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/types.h"
#include "orvane/sdk/android_sdk.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/jni/java_vm.h"
#include "orvane/sdk/jni/jni_host_bridge.h"
#include "orvane/sdk/jni/native_bridge.h"
#include "orvane/sdk/sdk_manager.h"
#include "tests/orvane/sdk/jni/java_host_support.h"
#include "tests/orvane/sdk/sdk_support.h"

namespace Orvane::SdkTest {
namespace {

/// Notes every message the inbox delivers to its object.
class MessageRecorder : public engine::Component {
 public:
  Journal messages;
  // Reached by name: the constructor below registers it as "Record", and a message for "Messages"
  // that names this method arrives here with its text.
  void Record(std::string text) { messages.push_back(std::move(text)); }
};

using JavaTest::HostDouble;
using JavaTest::JavaVmEnvironment;

// Each test gets its own World, joined to the one VM that the whole process shares. The calls go
// out through the SDKManager, and the replies come back through the inbox when a frame runs.
class JavaHostTest : public ::testing::Test, protected SdkWorld {
 protected:
  /// The start scene's "SDKManager" (with its simulated host) in a World whose Java host is
  /// the class `hostClass`.
  explicit JavaHostTest(const std::string& hostClass = kHostBridgeClass) {
    // Has to come before LoadRoots, because the scene text below names this component type.
    world.types().Register<MessageRecorder>("MessageRecorder").Method("Record", &MessageRecorder::Record);
    // Set before the scene loads, so that the SDKManager finds a Java host when it picks its
    // service, although the scene also lists the simulated one.
    world.System<HostSetup>().javaBridge = MakeJniHostBridgeFactory(JavaVmEnvironment::vm(), hostClass);
    // Asked for only to have the link in this world; the result is not used. Messages from Java
    // are dropped while no engine runs, as the NativeBridge test below shows.
    world.System<NativeBridgeLink>();
    EXPECT_TRUE(
        LoadRoots(R"([{"name": "SDKManager", "components": [{"type": "SDKManager"}, {"type": "SimulatedHostSDK"}]},
                              {"name": "Messages", "components": [{"type": "MessageRecorder"}]}])"));
    // Gives the loaded components a frame before a test body uses SDKManager::Instance().
    Frames(1);
  }
  /// Runs frames until `done` holds, for at most 10 real seconds; whether it holds.
  bool FramesUntil(const std::function<bool()>& done) {
    // Counted on the steady clock, not in game time: the double answers from a Java thread about
    // 20 ms after the request, however many frames have run by then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Checked before the first frame, so a condition that already holds returns true without
    // running one.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The frame is what delivers the inbox, so merely sleeping here would never let a reply
      // arrive. The short sleep after it leaves the Java thread time to send.
      world.Frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Looked up anew on each call. It needs the "Messages" object that the constructor loaded, and
  // dereferences the result without a check.
  MessageRecorder& messages() { return *world.Find("Messages")->GetComponent<MessageRecorder>(); }

  // Members are built before the constructor body runs, so the double is reset before this test's
  // scene loads, and nothing that an earlier test commanded carries over.
  HostDouble host;
};

TEST_F(JavaHostTest, TheJavaHostReplacesTheSimulatedHost) {
  // The cast gives null for any other service, so this fails if the SimulatedHostSDK named in the
  // scene had stayed in use.
  EXPECT_NE(dynamic_cast<AndroidSDK*>(SDKManager::Instance().baseSdk()), nullptr);
}

TEST_F(JavaHostTest, RewardedAdvertisementFlowsOfThePanels) {
  struct Flow {
    const char* name;
    const char* analytics;  // sent when the panel comes up; nullptr: none
    int requests;           // advertisements watched in a row
    const char* outcome;    // the host's result text
    // What the callback adds for each advertisement reported as watched. The shop row adds 100
    // twice and ends at 200; the failed win adds none of its 24 and ends at 0.
    int rewardPerAd;
    int expectedGold;
  };
  const Flow flows[] = {
      {"revive", "ReviveLevel_3", 1, "1", 0, 0},
      {"revive, advertisement failed", "ReviveLevel_3", 1, "0", 0, 0},
      {"win, the larger reward (6 x 4 gold)", "WinLevel_5", 1, "1", 24, 24},
      {"win, advertisement failed", "WinLevel_5", 1, "0", 24, 0},
      {"shop, free gold twice", nullptr, 2, "1", 100, 200},
  };
  for (const Flow& f : flows) {
    // Set for every row because the double keeps the last outcome, and there is no reset between
    // the rows.
    host.Command("outcome", f.outcome);
    int gold = 0;
    std::vector<bool> outcomes;
    Journal expectedCalls;
    if (f.analytics) {
      SDKManager::Instance().AddFirebaseEvent(f.analytics, f.analytics, f.analytics);
      expectedCalls.push_back(std::string("AddFirebaseEvent(") + f.analytics + "," + f.analytics + "," + f.analytics +
                              ")");
    }
    for (int i = 0; i < f.requests; ++i) {
      // The callback writes to locals of this row by reference. The wait below lets it run before
      // they go out of scope, and before the next request is made.
      SDKManager::Instance().ShowRewardedAd([&, reward = f.rewardPerAd](bool ok) {
        outcomes.push_back(ok);
        if (ok) gold += reward;
      });
      // On the shop's second request i is 1, so exactly one outcome may be present here: the
      // second reply can only come in with a later frame.
      EXPECT_TRUE(outcomes.size() == static_cast<std::size_t>(i)) << f.name;  // not before it returns
      expectedCalls.push_back("CallSDKFunc(ShowRewarded)");
      ASSERT_TRUE(FramesUntil([&] { return outcomes.size() == static_cast<std::size_t>(i + 1); })) << f.name;
    }
    Frames(3);  // nothing more arrives
    // Parentheses make this a count and a fill value: the shop row expects {true, true}, the
    // failed win {false}.
    EXPECT_EQ(outcomes, std::vector<bool>(static_cast<std::size_t>(f.requests), std::string(f.outcome) == "1"))
        << f.name;
    EXPECT_EQ(gold, f.expectedGold) << f.name;
    // Reading the journal also empties it, so the next row starts from nothing.
    EXPECT_EQ(host.Calls(), expectedCalls) << f.name;
  }
}

TEST_F(JavaHostTest, EveryCallReachesJavaWithItsArguments) {
  SDKManager& m = SDKManager::Instance();
  m.StartVibrator(3);
  m.OpenAPPinMarket("com.example.game");
  m.AddFirebaseEvent("StarGame_12", "StarGame_12", "StarGame_12");
  m.RewardedAdsLoad();
  m.ShowInterstitialAd();
  // The second character group lies above U+FFFF, where JNI's modified UTF-8 differs from standard
  // UTF-8, so it shows that the text is really converted. The lone FF byte must arrive as the
  // replacement character U+FFFD, which is EF BF BD in UTF-8, and the empty value as an empty
  // text.
  m.AddFirebaseEvent("caf\xC3\xA9 \xF0\x9D\x84\x9E", "bad\xFF", "");  // text beyond ASCII; a byte that is not UTF-8
  // The journal is written by the Java double, so the pattern reads "[0, 150]" with a space,
  // unlike the recording bridge's "[0,150]". The store page shows up as the intent that Java
  // starts.
  EXPECT_EQ(host.Calls(), (Journal{
                              "StartVibrator([0, 150],3)",
                              "startActivity(android.intent.action.VIEW market://details?id=com.example.game)",
                              "AddFirebaseEvent(StarGame_12,StarGame_12,StarGame_12)",
                              "CallSDKFunc(RewardedAdsLoad)",
                              "CallSDKFunc(showInterstitialAd)",
                              "AddFirebaseEvent(caf\xC3\xA9 \xF0\x9D\x84\x9E,bad\xEF\xBF\xBD,)",
                          }));
}

TEST_F(JavaHostTest, ABannerQueryIsAnsweredFromJava) {
  std::vector<bool> answers;
  SDKManager::Instance().IsBannerShow([&](bool shown) { answers.push_back(shown); });
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  // The double, just reset, reports that no banner shows. The callback still has to run once with
  // that answer.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(host.Calls(), Journal{"CallSDKFunc(AppearBannerAd)"});
}

TEST_F(JavaHostTest, AThrownJavaExceptionIsLoggedAndTheGameGoesOn) {
  // One method throws in each round while all three are called, so the round also covers the calls
  // made after a failure on the same bridge object.
  const char* methods[] = {"CallSDKFunc", "AddFirebaseEvent", "StartVibrator"};
  for (const char* method : methods) {
    host.Command("throw", method);
    engine::LogCapture log;
    std::vector<bool> outcomes;
    SDKManager& m = SDKManager::Instance();
    m.ShowRewardedAd([&](bool ok) { outcomes.push_back(ok); });
    m.AddFirebaseEvent("WinLevel_2", "WinLevel_2", "WinLevel_2");
    m.StartVibrator(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        std::string("IllegalStateException: host double: ") + method + " fails on demand"),
              1u)
        << method;
    // An empty name switches the throwing off again, so the vibration further down has to succeed.
    host.Command("throw", "");
    // The bridge object goes on working: the advertisement asked for is answered (unless its
    // own call threw), and the next calls go through.
    Frames(30);
    m.StartVibrator(2);
    // Only the last entry matters here, as the journal also holds this round's earlier calls.
    // Reading it empties it for the next round.
    EXPECT_EQ(host.Calls().back(), "StartVibrator([0, 150],2)") << method;
    // When CallSDKFunc threw, no reply will come and the request is still open. It is settled
    // here, while the outcomes vector its callback refers to still exists, and before the next
    // round asks again.
    SDKManager::Instance().CallBackRewarded(false);
  }
}

TEST_F(JavaHostTest, AStorePageThatCannotOpenIsTheLoggedWarningAndTheNextOneOpens) {
  struct Case {
    const char* command;
    const char* argument;
    const char* warning;
    bool reached;  // startActivity was called
  };
  // In the first case the failure comes before startActivity, so the journal stays empty. In the
  // second Java notes the call and then throws, so the entry is there together with the warning.
  const Case cases[] = {
      {"activity", "null", "currentActivity is null", false},
      {"throw", "startActivity", "IllegalStateException: host double: startActivity fails on demand", true},
  };
  const std::string opened = "startActivity(android.intent.action.VIEW market://details?id=com.example.game)";
  for (const Case& c : cases) {
    host.Command(c.command, c.argument);
    {
      engine::LogCapture log;
      SDKManager::Instance().OpenAPPinMarket("com.example.game");
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1u) << c.warning;
    }
    EXPECT_EQ(host.Calls(), c.reached ? Journal{opened} : Journal{}) << c.warning;
    // Takes back both the null activity and the throwing, so that the same request can now succeed
    // through the same component.
    host.Command("reset");
    SDKManager::Instance().OpenAPPinMarket("com.example.game");
    EXPECT_EQ(host.Calls(), Journal{opened}) << c.warning;
  }
}

// The running activity may change class between two store calls (another activity of the app
// in front): each call reaches the startActivity of the activity there now. Under the VM's JNI
// checker a method of one class called on an object of another is an error.
TEST_F(JavaHostTest, TheStorePageOpensThroughTheActivityOfTheMomentWhateverItsClass) {
  const std::string view = "(android.intent.action.VIEW market://details?id=com.example.game)";
  for (const char* activity : {"second", "plain", "second", "second", "plain"}) {
    host.Command("activity", activity);
    engine::LogCapture log;
    SDKManager::Instance().OpenAPPinMarket("com.example.game");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << activity;
    const std::string prefix = std::string(activity) == "second" ? "SecondActivity." : "";
    EXPECT_EQ(host.Calls(), Journal{prefix + "startActivity" + view}) << activity;
  }
}

TEST_F(JavaHostTest, AReplyFromJavaForANamedObjectAndMethodArrivesOnTheMainThread) {
  // The argument has three parts separated by line breaks: object, method and text. It is sent
  // from another Java thread, so its arrival has to be waited for.
  host.Command("sendFromThread", "Messages\nRecord\nh\xC3\xA9llo \xE2\x9C\x93");
  ASSERT_TRUE(FramesUntil([&] { return !messages().messages.empty(); }));
  EXPECT_EQ(messages().messages, Journal{"h\xC3\xA9llo \xE2\x9C\x93"});
  // This command sends within the call itself, so the message is already in the inbox and a single
  // frame delivers it.
  host.Command("send", "Messages\nRecord\nnull");  // a null text is an empty one
  Frames(1);
  EXPECT_EQ(messages().messages, (Journal{"h\xC3\xA9llo \xE2\x9C\x93", ""}));
}

TEST_F(JavaHostTest, AMessageNamingNoObjectIsLoggedAndDropped) {
  // An empty object name, a null one, and a null method on an object that does exist. Each is
  // refused while the command runs, so the warning is there before any frame.
  const char* sends[] = {"\nRecord\nx", "null\nRecord\nx", "Messages\nnull\nx"};
  for (const char* send : sends) {
    engine::LogCapture log;
    host.Command("send", send);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "dropped"), 1u) << send;
  }
  // Frames run so that a message wrongly put in the inbox would be delivered and seen.
  Frames(2);
  EXPECT_TRUE(messages().messages.empty());
}

TEST_F(JavaHostTest, ACallFromAThreadTheVmDoesNotKnowAttachesItFirst) {
  std::string failure;
  // A thread started by C++ has no JNI environment until it is attached to the VM. The bridge is
  // made, used and destroyed all on this thread.
  std::thread foreign([&] {
    // An exception leaving a thread's function would end the process, so its text is carried back
    // to the test instead.
    try {
      std::unique_ptr<HostBridge> bridge = MakeJniHostBridgeFactory(JavaVmEnvironment::vm())();
      bridge->CallSDKFunc("RewardedAdsLoad");
      bridge->StartVibrator(kDefaultVibratorPattern, 7);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  });
  // Joined before failure and the journal are read, so both are complete and no longer shared with
  // the other thread.
  foreign.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(host.Calls(), (Journal{"CallSDKFunc(RewardedAdsLoad)", "StartVibrator([0, 150],7)"}));
}

// The same scene and tools, with a host class that has only some of the members the bridge looks
// up.
class PartialJavaHostTest : public JavaHostTest {
 protected:
  PartialJavaHostTest() : JavaHostTest("com.hostra.player.PartialHost") {}
};

TEST_F(PartialJavaHostTest, AMissingMethodOrFieldIsTheLoggedWarningAndTheRestWorks) {
  struct Case {
    std::function<void(SDKManager&)> call;
    std::string warning;
  };
  // The middle warning quotes a JNI signature: "([JI)V" takes a long array and an int and returns
  // nothing. The last comes from looking up a field, so it arrives as a Java exception's text.
  const Case cases[] = {
      {[](SDKManager& m) { m.AddFirebaseEvent("a", "b", "c"); }, "has no method AddFirebaseEvent"},
      {[](SDKManager& m) { m.StartVibrator(1); }, "has no method StartVibrator([JI)V"},
      {[](SDKManager& m) { m.OpenAPPinMarket("x"); }, "NoSuchFieldException: currentActivity"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    c.call(SDKManager::Instance());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.warning), 1u) << c.warning;
  }
  // A failed lookup must not cost the bridge object: a method that this class does have is still
  // called afterwards, on the same component.
  SDKManager::Instance().RewardedAdsLoad();
  EXPECT_EQ(host.Calls(), Journal{"PartialHost.CallSDKFunc(RewardedAdsLoad)"});
}

TEST_F(JavaHostTest, AMissingOrFailingHostClassIsTheLoggedWarningOnEveryCall) {
  struct Case {
    const char* hostClass;
    const char* reason;  // logged when the object is made; nullptr: the class is simply not there
  };
  const Case cases[] = {
      {"com.hostra.player.Absent", nullptr},
      {"com.hostra.player.BrokenHost", "IllegalStateException: no host services here"},
  };
  for (const Case& c : cases) {
    // A component of its own with its own factory, apart from the scene's SDKManager, which keeps
    // the working host class.
    AndroidSDK& attached =
        world.CreateObject(c.hostClass)
            .AddComponent<AndroidSDK>(MakeJniHostBridgeFactory(JavaVmEnvironment::vm(), c.hostClass));
    // The second round shows that the failure is not remembered: each of the two calls in a round
    // tries again, and so logs its own warning.
    for (int i = 0; i < 2; ++i) {
      engine::LogCapture log;
      attached.ShowRewardedAdEvent();
      attached.StartVibrator(1, std::nullopt);
      EXPECT_EQ(log.Count(engine::LogLevel::Warning, AndroidSDK::kNoBridgeWarning), 2u) << c.hostClass;
      if (c.reason) {
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.reason), 2u) << c.hostClass;
      }
    }
  }
  // The double's journal belongs to the shared VM, so it would show a call that had reached the
  // working host class by mistake.
  EXPECT_TRUE(host.Calls().empty());
}

// A plain test without the fixture: the VM runs, but there is no World to take the message.
TEST(NativeBridge, AMessageBeforeTheEngineRunsIsLoggedAndDropped) {
  HostDouble host;
  engine::LogCapture log;
  host.Command("send", "SDKManager\nFormAndroid\nShowRewardedAd_1");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "before the engine runs: dropped"), 1u);
}

TEST(EmbeddedJavaVm, OnePerProcess) {
  std::string error;
  // The test environment started the process's VM before the first test, so a second start has to
  // return null and explain itself through error.
  EXPECT_EQ(EmbeddedJavaVm::Start({ORVANE_ENGINE_JAR}, error), nullptr);
  EXPECT_NE(error.find("already"), std::string::npos) << error;
}

TEST(EmbeddedJavaVm, TheExecutableRunsWithTheJavaHostOrSaysWhyNot) {
  const std::filesystem::path binary = ORVANE_BINARY;
  struct Case {
    std::string env;
    std::string program;
    std::string args;
    int code;
    std::string says;  // in its error output
  };
  // Code 0 is a normal run, 1 a VM that cannot be found and 2 a wrong command line. The second row
  // shows that a VM without the double's classes still counts as a normal run.
  const Case cases[] = {
      {"", binary, "--host jvm --java-classpath " ORVANE_HOST_DOUBLE_JAR, 0, ""},
      {"", binary, "--host jvm", 0, ""},
      // Started through PATH, it still finds the engine's Java classes next to itself.
      {"PATH=" + binary.parent_path().string() + ":\"$PATH\" ", binary.filename(), "--host jvm", 0, ""},
      {"JAVA_HOME=/no/such/jdk ", binary, "--host jvm", 1, "no Java VM found"},
      {"", binary, "--host python", 2, ""},
      {"", binary, "--java-classpath " ORVANE_HOST_DOUBLE_JAR, 2, "requires --host"},
  };
  testsupport::TempAssets data;
  for (const Case& c : cases) {
    const std::filesystem::path errFile = data.root() / "err.txt";
    // From a folder of its own: neither its classes nor its assets are found by accident.
    const std::string folder = data.root().string();
    // The setting in c.env stands directly before the program, so it holds for that one command.
    // The shell writes err.txt anew for each row, so no text is left from the row before.
    const std::string cmd = "cd " + folder + " && " + c.env + c.program + " --headless --seconds 0.5 --data-dir " +
                            folder + " " + c.args + " > /dev/null 2> " + errFile.string();
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: WEXITSTATUS means something only once
    // WIFEXITED holds, hence the assertion first.
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args;
    std::ifstream in(errFile);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty text is found at position 0 of any string, so rows with an empty says check only
    // the exit code.
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
  }
}

}  // namespace
}  // namespace Orvane::SdkTest
