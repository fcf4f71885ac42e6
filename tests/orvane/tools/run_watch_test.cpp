/*
 * Checks the JSON lines that a RunWatch writes while a world runs: panels appearing and going,
 * gold, level and revive, count-downs, death and win, and notes such as calls to the host. The
 * fixture builds a world with two small panels and a string stream; a test drives the game's
 * singletons and then reads what was added to the stream since the last read. Some events appear
 * as soon as they are posted, while the panel, count-down and result tests play a frame and call
 * Poll before they look. The last test covers the watch's lifetime instead: it must stop listening
 * when it is destroyed.
 */
#include "orvane/tools/run_watch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/notable_events.h"
#include "orvane/core/timer_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/register.h"
#include "orvane/sdk/sdk_manager.h"
#include "orvane/ui/ui_manager.h"
#include "tests/support/temp_assets.h"

namespace Orvane::RunWatchTest {

constexpr float kFrame = 1.0f / 60.0f;

class RunWatchTest : public ::testing::Test {
 protected:
  RunWatchTest() : world({.assetRoots = {assets.root()}, .dataDir = data.root()}) {
    RegisterTypes(world.types());
    // A panel needs two files under the same name: the prefab with its BasePanel and the config
    // asset of type Pop. ShowPanel is later given that bare name.
    for (const char* name : {"PopA", "PopB"}) {
      assets.Write(std::string("Prefabs/UI/") + name + ".prefab",
                   std::string(R"({"name": ")") + name + R"(", "components": [{"type": "BasePanel"}]})");
      assets.Write(std::string("Config/UI/") + name + ".asset", R"({"type": "Pop"})");
    }
    world.CreateObject("Canvas").SetTag("Canvas");
  }

  /// The JSON lines written since the last call.
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> lines;
    // Parsing starts at the offset where the last call stopped, so a call with no new output gives
    // an empty vector. A line that is not JSON makes parse throw, which fails the test.
    std::istringstream in(out.str().substr(read));
    read = out.str().size();
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  /// The lines without their time stamps, as compact JSON text.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    for (nlohmann::json& j : Lines()) {
      EXPECT_TRUE(j.contains("t"));
      // The time differs from frame to frame, so it is checked for presence and then dropped. The
      // dump lists keys alphabetically because nlohmann::json keeps objects sorted, and the
      // expected strings below must be written in that order.
      j.erase("t");
      events.push_back(j.dump());
    }
    return events;
  }
  // Poll comes after the world's frame, so the watch sees the state that frame left behind.
  void Frame() {
    world.Frame(kFrame);
    watch.Poll();
  }

  // Declaration order matters here: both folders exist before the world takes their roots, and the
  // world and stream exist before the watch that is built on them. Destruction runs in reverse, so
  // the watch goes first.
  testsupport::TempAssets assets;
  testsupport::TempAssets data;
  engine::World world;
  std::ostringstream out;
  std::size_t read = 0;
  RunWatch watch{world, out};
};

using EventList = std::vector<std::string>;

TEST_F(RunWatchTest, PanelsShownHiddenAndDestroyed) {
  UIManager& ui = UIManager::Instance();
  ui.ShowPanel("PopA", 0);
  Frame();
  EXPECT_EQ(Events(), (EventList{R"({"event":"panel","panel":"PopA","shown":true})"}));
  ui.ShowPanel("PopB", 0);  // covers PopA
  Frame();
  EXPECT_EQ(Events(), (EventList{R"({"event":"panel","panel":"PopA","shown":false})",
                                 R"({"event":"panel","panel":"PopB","shown":true})"}));
  ui.HidePanel("PopB", true, 0);  // destroyed; PopA comes back
  Frame();
  EXPECT_EQ(Events(), (EventList{R"({"event":"panel","panel":"PopA","shown":true})",
                                 R"({"event":"panel","panel":"PopB","shown":false})"}));
  Frame();
  EXPECT_TRUE(Events().empty()) << "nothing changed";
}

TEST_F(RunWatchTest, GoldLevelAndReviveAreWrittenAsTheyArePosted) {
  UserManager::Instance().SetGoldNum(24);
  UserManager::Instance().SetCurLevel(7);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Normal);
  EventBus::Instance().Post(EventCMD::IS_GAME_PAUSH, RoleState::Resurgence);
  EXPECT_EQ(Events(),
            (EventList{R"({"event":"gold","gold":24})", R"({"event":"level","level":7})", R"({"event":"revive"})"}));
}

TEST_F(RunWatchTest, EveryCountDownTextIsWrittenOnceEndingWithZero) {
  std::vector<std::string> given;
  TimerManager::Instance().CountdownTimer(3, "CancelShowDownTime", [&](std::string text) { given.push_back(text); });
  std::vector<std::string> written;
  // Four seconds of frames for a count-down of three, which leaves a second in which a repeated
  // text would show up as an extra entry.
  for (int i = 0; i < 4 * 60; ++i) {
    Frame();
    for (const nlohmann::json& j : Lines()) {
      EXPECT_EQ(j["event"], "countdown");
      EXPECT_EQ(j["tag"], "CancelShowDownTime");
      written.push_back(j["text"]);
    }
  }
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(given.back(), "0");
  EXPECT_EQ(written, given);

  // A cancelled count-down still ends on "0".
  given.clear();
  written.clear();
  TimerManager::Instance().CountdownTimer(5, "Other", [&](std::string text) { given.push_back(text); });
  // One frame is played first, so the count-down is cancelled while it is running.
  Frame();
  TimerManager::Instance().CancelCountdown("Other");
  for (int i = 0; i < 5; ++i) {
    Frame();
    for (const nlohmann::json& j : Lines()) written.push_back(j["text"]);
  }
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(given.back(), "0");
  EXPECT_EQ(written, given);
}

TEST_F(RunWatchTest, DeathAndWinAreTheResultPanelsBeingScheduled) {
  TimerManager::Instance().VPInvoke(3, "ShowRevivePanel", [] {});
  Frame();
  // The panel is still three seconds away on this second frame, so a second "death" line would
  // appear here if the pending call were reported per frame.
  Frame();
  EXPECT_EQ(Events(), (EventList{R"({"event":"death"})"}));
  // Three more seconds take the first call past its delay, so only the win panel is left to be
  // reported below.
  world.RunFor(3);
  watch.Poll();
  TimerManager::Instance().VPInvoke(3, "ShowWinPanel", [] {});
  Frame();
  EXPECT_EQ(Events(), (EventList{R"({"event":"win"})"}));
}

TEST_F(RunWatchTest, NotesAreWrittenWithTheirFieldsAndTheFrameTime) {
  world.RunFor(1.5);
  ASSERT_NE(NotableEvents::Listening(world), nullptr);
  NotableEvents::Listening(world)->Note(
      "host-call", {{"call", std::string("ShowRewardedAd")}, {"count", std::int64_t{2}}, {"ok", true}});
  const std::vector<nlohmann::json> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // Parsing has sorted the keys, so this compares content only; the order in the stream is checked
  // on the raw text afterwards.
  EXPECT_EQ(lines[0].dump(), R"({"call":"ShowRewardedAd","count":2,"event":"host-call","ok":true,"t":1.5})");
  // Field order as written: time, event, then the fields.
  EXPECT_EQ(out.str().substr(0, out.str().find(',')), R"({"t":1.5)");
}

TEST_F(RunWatchTest, CallsToTheHostAreWrittenWithTheirArgument) {
  engine::LogCapture quiet;  // no platform services here: each call is also a warning
  SDKManager::Instance().ShowRewardedAd([](bool) {});
  SDKManager::Instance().AddFirebaseEvent("WinLevel_3", "WinLevel_3", "WinLevel_3");
  EXPECT_EQ(Events(), (EventList{R"({"call":"ShowRewardedAd","event":"host-call"})",
                                 R"({"argument":"WinLevel_3","call":"AddFirebaseEvent","event":"host-call"})"}));
}

TEST(RunWatchLife, NoOneListensOnceTheWatchIsGone) {
  testsupport::TempAssets data;
  engine::World world({.dataDir = data.root()});
  std::ostringstream out;
  {
    // The inner scope ends the watch while the world lives on, so the world can still be asked who
    // is listening.
    RunWatch watch(world, out);
    EXPECT_NE(NotableEvents::Listening(world), nullptr);
    EXPECT_TRUE(EventBus::Instance().IsRegister<RunWatch>());
  }
  EXPECT_EQ(NotableEvents::Listening(world), nullptr);
  EXPECT_FALSE(EventBus::Instance().IsRegister<RunWatch>());
}

}  // namespace Orvane::RunWatchTest
