#include "orvane/sdk/simulated_host_sdk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/types.h"
#include "orvane/sdk/host_setup.h"
#include "orvane/sdk/sdk_manager.h"
#include "tests/orvane/sdk/sdk_support.h"

namespace Orvane::SdkTest {
namespace {

/// Sits next to the facade on "SDKManager" and notes every host message the inbox delivers.
class ReplyRecorder : public engine::Component {
 public:
  Journal replies;
  void FormAndroid(std::string tag) { replies.push_back(std::move(tag)); }
};

class SimulatedHostTest : public ::testing::Test, protected SdkWorld {
 protected:
  SimulatedHostTest() {
    // The type must be registered before the scene that names it is loaded, and FormAndroid must
    // be registered by name so that the inbox can call it here as well as on the facade.
    world.types().Register<ReplyRecorder>("ReplyRecorder").Method("FormAndroid", &ReplyRecorder::FormAndroid);
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(LoadRoots(R"([{"name": "SDKManager", "components": [
        {"type": "SDKManager"}, {"type": "SimulatedHostSDK", "adSeconds": 1}, {"type": "ReplyRecorder"}]}])"));
    Frames(1);
    engine::SceneObject* o = world.Find("SDKManager");
    host = o->GetComponent<SimulatedHostSDK>();
    recorder = o->GetComponent<ReplyRecorder>();
  }

  /// Requests an advertisement through the facade; its outcomes land in `outcomes`.
  void RequestAd() {
    // The callback writes to a member, so it stays valid for as long as the fixture, even when an
    // outcome leaves it pending.
    SDKManager::Instance().ShowRewardedAd([this](bool ok) { outcomes.push_back(ok); });
  }

  // Both pointers are borrowed from the "SDKManager" object, which the world owns, and hold only
  // while that object exists.
  SimulatedHostSDK* host = nullptr;
  ReplyRecorder* recorder = nullptr;
  std::vector<bool> outcomes;
};

TEST_F(SimulatedHostTest, IsTheImplementationOfTheFacade) {
  EXPECT_EQ(SDKManager::Instance().baseSdk(), host);
  EXPECT_EQ(host->adSeconds(), 1.0f);
}

TEST_F(SimulatedHostTest, EachOutcomeIsRepliedThroughTheInboxAfterTheAdvertisement) {
  struct Case {
    AdOutcome outcome;
    Journal replies;
    std::vector<bool> outcomes;
  };
  const Case cases[] = {
      {AdOutcome::Success, {"ShowRewardedAd_1"}, {true}},
      {AdOutcome::Failure, {"ShowRewardedAd_0"}, {false}},
      {AdOutcome::Never, {}, {}},
  };
  for (const Case& c : cases) {
    world.System<HostSetup>().adOutcome = c.outcome;
    recorder->replies.clear();
    outcomes.clear();
    RequestAd();
    // The optional has a value only while an advertisement plays. It is set as soon as the request
    // returns, before a frame has run.
    ASSERT_TRUE(host->AdSecondsLeft());
    EXPECT_FLOAT_EQ(*host->AdSecondsLeft(), 1.0f);
    // 30 frames of 1/60 s take half of the one second. The tolerance below allows for rounding in
    // the repeated subtraction.
    Frames(30);
    ASSERT_TRUE(host->AdSecondsLeft());
    EXPECT_NEAR(*host->AdSecondsLeft(), 0.5f, 1e-3f);
    // This makes 59 of the 60 frames, the last moment at which the advertisement still plays.
    Frames(29);
    EXPECT_TRUE(outcomes.empty());  // still playing
    Frames(1);
    EXPECT_FALSE(host->AdSecondsLeft());  // the advertisement has ended ...
    EXPECT_TRUE(outcomes.empty());        // ... and its reply waits in the inbox
    // Frame 60 ended the advertisement and posted the reply; frame 61 delivers it.
    Frames(1);
    EXPECT_EQ(recorder->replies, c.replies);
    EXPECT_EQ(outcomes, c.outcomes);
    // Ten more seconds show that an answered request is not answered twice and that "never" stays
    // silent.
    Frames(600);
    EXPECT_EQ(outcomes, c.outcomes);
    SDKManager::Instance().CallBackRewarded(false);  // clears a callback "never" left pending
  }
}

TEST_F(SimulatedHostTest, SkippingIsAFailureUnlessTheHostNeverAnswers) {
  struct Case {
    AdOutcome outcome;
    Journal replies;
  };
  const Case cases[] = {
      {AdOutcome::Success, {"ShowRewardedAd_0"}},
      {AdOutcome::Failure, {"ShowRewardedAd_0"}},
      {AdOutcome::Never, {}},
  };
  for (const Case& c : cases) {
    world.System<HostSetup>().adOutcome = c.outcome;
    recorder->replies.clear();
    RequestAd();
    Frames(10);
    // Skipped after 10 of 60 frames, so even the Success case has to reply "0": the reward depends
    // on watching to the end.
    host->SkipAd();
    EXPECT_FALSE(host->AdSecondsLeft());
    host->SkipAd();  // nothing plays any more
    // Two seconds run past the point where the advertisement would have ended by itself, so a
    // leftover countdown or the second skip would show up as an extra reply.
    Frames(120);
    EXPECT_EQ(recorder->replies, c.replies);
    SDKManager::Instance().CallBackRewarded(false);
  }
}

TEST_F(SimulatedHostTest, ARequestWhileOnePlaysJoinsIt) {
  RequestAd();
  Frames(30);
  std::vector<bool> second;
  SDKManager::Instance().ShowRewardedAd([&](bool ok) { second.push_back(ok); });  // replaces the first callback
  // Half a second is left, not a full one, so the second request did not restart the countdown.
  // Both requests share the single reply, which goes to the newer callback.
  EXPECT_NEAR(*host->AdSecondsLeft(), 0.5f, 1e-3f);
  Frames(120);
  EXPECT_EQ(recorder->replies, Journal{"ShowRewardedAd_1"});
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(SimulatedHostTest, AnAdvertisementOfNoLengthIsAnsweredOnTheNextFrames) {
  // The setter raises a negative length to 0, whereas the same value authored in a scene makes the
  // load fail.
  host->SetAdSeconds(-3);
  EXPECT_EQ(host->adSeconds(), 0.0f);
  RequestAd();
  // One frame to end the advertisement and one to deliver the reply.
  Frames(2);
  EXPECT_EQ(outcomes, std::vector<bool>{true});
}

TEST_F(SimulatedHostTest, ANegativeAuthoredLengthIsRejected) {
  engine::LogCapture log;
  EXPECT_FALSE(LoadRoots(R"([{"name": "SDKManager", "components": [{"type": "SimulatedHostSDK", "adSeconds": -1}]}])"));
  EXPECT_TRUE(log.Contains("adSeconds"));
}

TEST_F(SimulatedHostTest, AnalyticsEventsAreAppendedAsJsonLines) {
  SDKManager& m = SDKManager::Instance();
  m.AddFirebaseEvent("StarGame_1", "StarGame_1", "StarGame_1");
  // Lets game time pass, so that the second event must carry a later time stamp than the first.
  Frames(60);
  // Quote, newline and backslash all need escaping. A raw newline would split the event over two
  // lines and break both the parsing and the count of 2.
  m.AddFirebaseEvent("Say \"hi\"\n", "k\\", "v");
  std::ifstream in(data.root() / "analytics.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "StarGame_1");
  EXPECT_EQ(lines[0]["key"], "StarGame_1");
  EXPECT_EQ(lines[0]["value"], "StarGame_1");
  EXPECT_EQ(lines[1]["event"], "Say \"hi\"\n");
  EXPECT_EQ(lines[1]["key"], "k\\");
  EXPECT_GT(lines[1]["time"].get<double>(), lines[0]["time"].get<double>());
  EXPECT_EQ(host->AnalyticsPath(), data.root() / "analytics.jsonl");
}

// What stands in the analytics file's place is opened as the profile is: never blocking, never
// through a link, a regular file or nothing. Anything else is one error line for the run, the
// events are kept in memory, and nothing reaches what is there.
TEST_F(SimulatedHostTest, AnAnalyticsFileThatCannotBeWrittenIsOneErrorLineAndTheEventsStayInMemory) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f); }, "Is a directory"},
      // Nobody reads the pipe: opening it for writing would wait for a reader for good.
      {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "No such device or address"},
      {"a link to another file",
       [](const fs::path& f) {
         std::ofstream(f.parent_path() / "elsewhere") << "theirs\n";
         fs::create_symlink("elsewhere", f);
       },
       "a symbolic link, which is not followed"},
      {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
       "a symbolic link, which is not followed"},
  };
  const fs::path file = data.root() / "analytics.jsonl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    fs::remove(data.root() / "elsewhere");
    c.make(file);
    const fs::file_type type = fs::symlink_status(file).type();
    // A fresh host for each case: the file is tried until it fails once.
    engine::SceneObject& object = world.CreateObject(c.what);
    SimulatedHostSDK& fresh = object.AddComponent<SimulatedHostSDK>();
    engine::LogCapture log;
    fresh.AddFirebaseEventByHostra("WinLevel_3", "WinLevel_3", "WinLevel_3");
    fresh.AddFirebaseEventByHostra("StarGame_4", "StarGame_4", "StarGame_4");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "once for the run";
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "WinLevel_3"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.reason), 1u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    ASSERT_EQ(fresh.AnalyticsInMemory().size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(fresh.AnalyticsInMemory()[1])["event"], "StarGame_4");
    EXPECT_EQ(fs::symlink_status(file).type(), type) << "left as it is";
    if (fs::exists(data.root() / "elsewhere")) {
      std::ifstream in(data.root() / "elsewhere");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs\n") << "a link's file is not written";
    }
    world.Destroy(object);
    Frames(1);
  }
}

// A pipe that somebody reads is still no file: not one byte of an event goes into it.
TEST_F(SimulatedHostTest, AnAnalyticsPipeWithAReaderGetsNothing) {
  const std::filesystem::path file = data.root() / "analytics.jsonl";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  engine::LogCapture log;
  SDKManager::Instance().AddFirebaseEvent("WinLevel_3", "WinLevel_3", "WinLevel_3");
  char buf[256];
  EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "nothing was written into the pipe";
  ::close(reader);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "is not a regular file (it is a named pipe)"), 1u);
  EXPECT_EQ(host->AnalyticsInMemory().size(), 1u);
}

TEST_F(SimulatedHostTest, VibrationStorePageAndOtherRequestsAreLogged) {
  engine::LogCapture log;
  SDKManager& m = SDKManager::Instance();
  m.StartVibrator(3);
  m.OpenAPPinMarket("com.example.game");
  m.ShowInterstitialAd();
  // The facade was given no pattern, so [0, 150] is filled in further down, on the
  // implementation's side.
  EXPECT_TRUE(log.Contains("vibrate index 3, pattern [0, 150]"));
  EXPECT_TRUE(log.Contains("store page market://details?id=com.example.game"));
  EXPECT_TRUE(log.Contains("interstitial"));
  Frames(2);
  EXPECT_TRUE(recorder->replies.empty());  // none of these is answered
}

TEST_F(SimulatedHostTest, TheBannerQueryIsAnsweredWithTheBannersState) {
  SDKManager& m = SDKManager::Instance();
  std::vector<bool> answers;
  const auto ask = [&] {
    m.IsBannerShow([&](bool shown) { answers.push_back(shown); });
    // The answer comes through the inbox, so each query needs a frame before the banner's state is
    // changed again.
    Frames(1);
  };
  ask();
  m.ShowBannerAd();
  ask();
  m.HideBannerAd();
  ask();
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(recorder->replies, (Journal{"IsBannerShow_0", "IsBannerShow_1", "IsBannerShow_0"}));
}

TEST(SimulatedHostScene, TheStartSceneAuthorsTheSimulatedHostOnSDKManager) {
  testsupport::TempAssets data;
  // Uses the game's real assets but a throw-away data folder, so whatever the host writes lands
  // outside them.
  engine::World world({.assetRoots = {ORVANE_ASSETS}, .dataDir = data.root()});
  RegisterTypes(world.types());
  ASSERT_TRUE(world.LoadScene("Scenes/Main"));
  engine::SceneObject* o = world.Find("SDKManager");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(&SDKManager::Instance().object(), o);
  EXPECT_NE(dynamic_cast<SimulatedHostSDK*>(SDKManager::Instance().baseSdk()), nullptr);
}

#ifdef ORVANE_BINARY
TEST(SimulatedHostScene, TheExecutableTakesEachAdOutcome) {
  struct Case {
    std::string value;
    int code;
  };
  // The three known outcomes exit with 0. Any other word, and also the number "1", must be refused
  // with exit code 2 and not fall back to a default.
  const Case cases[] = {{"success", 0}, {"failure", 0}, {"never", 0}, {"maybe", 2}, {"1", 2}};
  testsupport::TempAssets data;
  for (const Case& c : cases) {
    const std::string cmd = std::string(ORVANE_BINARY) + " --headless --seconds 0.1 --data-dir " +
                            data.root().string() + " --ad-outcome " + c.value + " > /dev/null 2>&1";
    // std::system returns a wait status, not the exit code, so a normal exit is confirmed before
    // the code is extracted.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.value;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.value;
  }
}
#endif

}  // namespace
}  // namespace Orvane::SdkTest
