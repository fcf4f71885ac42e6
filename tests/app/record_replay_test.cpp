// A window session of the shipped game recorded from injected SDL events, with frame times that
// vary as a real machine's do (a death, a revive through the simulated host's advertisement, a
// win, pauses), replays headless to the same outcome, event by event, and the same profile bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ad_overlay.h"
#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gestures.h"
#include "orvane/core/event_bus.h"
#include "orvane/core/nrbf.h"
#include "orvane/data/clothes_manager.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/game/player.h"
#include "orvane/register.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/run_watch.h"
#include "orvane/tools/script_run.h"
#include "orvane/ui/panels/main_panel.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/offscreen.h"

namespace Orvane {
namespace {

using app::AdOverlay;

const std::vector<std::filesystem::path> kShipped = {ORVANE_ASSETS};

// How a session ended, as both sides can tell.
struct Outcome {
  std::string events;  // the run's JSON event lines
  double time = 0;
  std::uint64_t frames = 0;
  int gold = 0;
  bool started = false;
  std::vector<std::uint8_t> profile;
  std::vector<std::uint8_t> clothes;  // the wardrobe at the end; empty when none was saved
};

std::vector<std::uint8_t> ProfileBytes(const std::filesystem::path& dataDir) {
  return testing::ReadBytes(dataDir / "GAMEDATA" / "UserInfo");
}
std::vector<std::uint8_t> ClothesBytes(const std::filesystem::path& dataDir) {
  return testing::ReadBytes(dataDir / "GAMEDATA" / "ClothesInfo");
}

// What a finished session's World shows of its outcome.
void Observe(const engine::World& world, const std::ostringstream& events, Outcome& out) {
  out.events = events.str();
  out.time = world.time().time;
  out.frames = world.time().frameCount;
  out.gold = GameManager::Instance().LevelGetGoleNum();
  out.started = GameManager::isStart;
}

// A frame-time source like a busy machine's: between 1/90 s and 1/35 s, the same every run.
class JitteryClock {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return 1.0f / 90 + static_cast<float>(state_ >> 8) / 16777216.0f * (1.0f / 35 - 1.0f / 90);
  }

 private:
  std::uint32_t state_ = 12345;
};

// What the player of a recorded session does.
enum class Plan {
  ReviveAndWin,     // never holds: caught by the attack; revived through the advertisement; wins
  SkipTheAd,        // caught by the attack; skips the advertisement, gives up: the failed panel
  HideAndWin,       // holds in the shelter through the attack, like the reference player; wins
  PauseTwiceAndWin, // as HideAndWin, but the window loses its focus as the attack begins (the
                    // finger lifted under the pause panel, Resume, held again), and later the
                    // pause button, Esc to go on
  DressAndWin,      // in the wardrobe first: puts on a character owned before, buys a hat; as HideAndWin
};

// What DressAndWin taps in the wardrobe before the run, in order.
const std::vector<std::string> kDressing = {
    "Canvas/MainPanel/ButtonList/ClothesBtn",
    "Canvas/ClothesPanel/InfoPanel/ToPanel_1/Item_3",  // owned before the session: worn at once
    "Canvas/ClothesPanel/InfoPanel/ToggleGroup/Tg_2",
    "Canvas/ClothesPanel/InfoPanel/ToPanel_2/Item_2",  // a hat for sale: asked, then bought
    "Canvas/ClothesPanel/Confirm/Box/BuyBtn",         "Canvas/ClothesPanel/InfoPanel/CloseBtn",
};

// A player at the window: looks at the screens and presses with the mouse, as SDL events at the
// window points where the UI puts the buttons (the session's window is exactly 9:16, so window
// points are screen pixels).
class WindowPlayer : public Subscriber {
 public:
  WindowPlayer(engine::World& world, engine::sdl::FrontEnd& frontEnd, Plan plan)
      : world_(world), frontEnd_(frontEnd), plan_(plan) {
    EventBus::Instance().Register(*this);
  }
  ~WindowPlayer() override { EventBus::Instance().UnRegister(*this); }

  bool done() const { return done_; }

  /// Before each frame: what a player would press now.
  void Act(const AdOverlay& overlay) {
    if (overlay.active()) {
      if (plan_ == Plan::SkipTheAd) {
        const engine::ScreenRect skip = AdOverlay::SkipButton(frontEnd_.video().outputPixels());
        Click({skip.x + skip.w / 2, skip.y + skip.h / 2});
      }
      return;
    }
    if (plan_ == Plan::DressAndWin && dressed_ < kDressing.size()) {
      if (TryClick(kDressing[dressed_])) ++dressed_;
      return;
    }
    if (!started_ && TryClick("Canvas/MainPanel/StartBtn")) started_ = true;
    if (!adAsked_ && TryClick("Canvas/RevivePanel/AdsBtn")) adAsked_ = true;
    if (plan_ == Plan::SkipTheAd && adAsked_ && TryClick("Canvas/RevivePanel/CloseBtn")) gaveUp_ = true;
    if (gaveUp_ && Active("Canvas/GameFailedPanel")) done_ = true;
    if (TryClick("Canvas/WinPanel/NextBtn")) done_ = true;
    if (plan_ == Plan::PauseTwiceAndWin && Pauses()) return;
    if (plan_ == Plan::HideAndWin || plan_ == Plan::PauseTwiceAndWin || plan_ == Plan::DressAndWin) {
      const bool hide = threats_ > 0 && Safe();
      if (hide != held_) {
        if (hide) heldAt_ = *engine::ui::EventSystem::Of(world_).FindUncoveredPoint();
        Mouse(hide ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, heldAt_);
        held_ = hide;
      }
    }
  }

 protected:
  void DeclareHandlers(HandlerTable& table) const override {
    table.On<&WindowPlayer::BossShow>(EventCMD::IS_BOSS_SHOW);
    table.On<&WindowPlayer::BossAttack>(EventCMD::IS_BOSS_ATK);
  }

 private:
  void BossShow(bool) { ++threats_; }
  void BossAttack(bool isATK) {
    attacked_ |= isATK;
    if (!isATK && threats_ > 0) --threats_;
  }
  bool Safe() const {
    const std::vector<Player*> players = world_.FindAll<Player>();
    return !players.empty() && players.front()->IsSafety();
  }
  // The pauses of PauseTwiceAndWin; true while the player is busy with one.
  bool Pauses() {
    if (Active("Canvas/PausePanel")) {
      if (++pausedFrames_ == 40 && held_) Mouse(SDL_MOUSEBUTTONUP, heldAt_);  // lifted: the game hears nothing
      if (pausedFrames_ == 40) held_ = false;
      if (pausedFrames_ == 90) {
        if (pauses_ == 1) {
          TryClick("Canvas/PausePanel/ResumeBtn");
        } else {
          SDL_Event esc{};
          esc.type = SDL_KEYDOWN;
          esc.key.keysym.sym = SDLK_ESCAPE;
          frontEnd_.Handle(esc);
        }
      }
      return true;
    }
    pausedFrames_ = 0;
    if (pauses_ == 0 && attacked_) {
      SDL_Event focus{};
      focus.type = SDL_WINDOWEVENT;
      focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      frontEnd_.Handle(focus);
      ++pauses_;
      return true;
    }
    if (pauses_ == 1 && attacked_ && threats_ == 0 && ++sinceAttack_ == 60 && TryClick("Canvas/MainPanel/PauseBtn")) {
      ++pauses_;
      return true;
    }
    return false;
  }
  engine::SceneObject* At(const std::string& path) const {
    const std::size_t slash = path.find('/');
    engine::SceneObject* canvas = world_.Find(path.substr(0, slash));
    return canvas ? canvas->Find(path.substr(slash + 1)) : nullptr;
  }
  bool Active(const std::string& path) const {
    const engine::SceneObject* o = At(path);
    return o && o->activeInHierarchy();
  }
  // A press and release on the element when a finger there would reach it now.
  bool TryClick(const std::string& path) {
    engine::SceneObject* o = At(path);
    if (!o || !engine::ui::CheckClick(world_, *o).ok) return false;
    Click(*engine::ui::ScreenCenter(*o));
    return true;
  }
  void Click(engine::Vec2 at) {
    Mouse(SDL_MOUSEBUTTONDOWN, at);
    Mouse(SDL_MOUSEBUTTONUP, at);
  }
  void Mouse(Uint32 type, engine::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(std::lround(at.x));
    e.button.y = static_cast<int>(std::lround(at.y));
    frontEnd_.Handle(e);
  }

  engine::World& world_;
  engine::sdl::FrontEnd& frontEnd_;
  Plan plan_;
  int threats_ = 0;  // boss cycles begun and not yet over
  bool started_ = false, adAsked_ = false, gaveUp_ = false, held_ = false, done_ = false, attacked_ = false;
  int pauses_ = 0, pausedFrames_ = 0, sinceAttack_ = 0;
  std::size_t dressed_ = 0;  // taps of kDressing done
  engine::Vec2 heldAt_{};
};

// Plays level 1 (for a player past its guide) in a hidden window, as `plan` says, and records it.
Outcome RecordSession(const std::filesystem::path& dataDir, Plan plan, const std::filesystem::path& recording) {
  testsupport::UseOffscreenSdl();
  GameManager::isStart = GameManager::isMove = false;
  std::ostringstream events;
  Outcome out;
  {
    engine::World world(engine::WorldOptions{.assetRoots = kShipped, .dataDir = dataDir});
    RegisterTypes(world.types());
    if (plan == Plan::DressAndWin)  // owned before the session: the recording must carry it
      testing::WriteBytes(dataDir / "GAMEDATA" / "ClothesInfo",
                          Nrbf::Write(ClothesInfoData{.owned = {2001003}}.ToRecord()));
    UserManager::Instance().SetUnlockLevelIndex(2);
    UserManager::Instance().SetGoldNum(plan == Plan::DressAndWin ? 100 : 7);
    engine::sdl::FrontEndOptions o;
    o.video = {.width = 180, .height = 320, .hidden = true, .software = true};  // small: drawing is not what is tested
    o.sound = false;
    o.onBack = [] { return !MainPanel::BackKeyQuits(); };  // as the window's: Esc is the game's
    engine::sdl::FrontEnd frontEnd(world, o);
    std::string error;
    EXPECT_TRUE(frontEnd.Open(&error)) << error;
    AdOverlay overlay(world);
    frontEnd.SetModal(&overlay);
    SessionRecorder recorder(world);
    frontEnd.SetBeforeFrame(
        [&](float dt, const std::vector<engine::InputRecord>& input) { recorder.BeforeFrame(dt, input); });
    EXPECT_TRUE(world.LoadScene("Scenes/Main"));
    RunWatch watch(world, events);
    WindowPlayer player(world, frontEnd, plan);
    JitteryClock clock;
    frontEnd.Step(engine::sdl::FrontEnd::kFrameSeconds);
    watch.Poll();
    double end = 60;  // a second after the player is done
    while (world.time().time < end) {
      if (!player.done()) player.Act(overlay);
      frontEnd.Step(clock.Next());
      watch.Poll();
      if (player.done() && end == 60) end = world.time().time + 1;
    }
    EXPECT_TRUE(player.done()) << "the session reached its end:\n" << events.str();
    EXPECT_TRUE(recorder.Write(recording, &error)) << error;
    Observe(world, events, out);
  }
  out.profile = ProfileBytes(dataDir);
  out.clothes = ClothesBytes(dataDir);
  GameManager::isStart = GameManager::isMove = false;
  return out;
}

// Replays the recording headless, as `orvane --headless --script` does.
Outcome Replay(const std::filesystem::path& dataDir, const std::filesystem::path& recording) {
  GameManager::isStart = GameManager::isMove = false;
  std::ostringstream events, errors;
  Outcome out;
  {
    const ScriptActions actions = ScriptActions::Default();
    std::optional<Script> script = ReadScriptFile(recording, actions, errors);
    EXPECT_TRUE(script.has_value()) << errors.str();
    if (!script) return out;
    std::string error;
    const std::vector<std::uint8_t> bytes = testing::ReadBytes(recording);
    const ReplaySetup setup = ReadReplaySetup(std::string(bytes.begin(), bytes.end()), &error);
    EXPECT_TRUE(setup.hostRecorded);
    EXPECT_TRUE(setup.profile.has_value()) << "the session's starting profile";
    engine::World world(engine::WorldOptions{.assetRoots = kShipped, .dataDir = dataDir});
    RegisterTypes(world.types());
    ApplyReplaySetup(setup, world);
    EXPECT_TRUE(world.LoadScene("Scenes/Main"));
    ScriptRun run(world, std::move(*script), actions, events);
    while (!run.finished()) {
      world.Frame(run.TakeFrameTime().value_or(1.0f / 60));
      run.Update();
    }
    EXPECT_EQ(run.exitCode(), 0);
    Observe(world, events, out);
    // The replay's profile lives in memory: the bytes it would save.
    EXPECT_FALSE(UserManager::Instance().SavesToFile());
    out.profile = Nrbf::Write(ToRecord(UserManager::Instance().UserInfoData()));
    if (!ClothesManager::Instance().Data().owned.empty())
      out.clothes = Nrbf::Write(ClothesManager::Instance().Data().ToRecord());
  }
  EXPECT_FALSE(std::filesystem::exists(dataDir / "GAMEDATA" / "UserInfo")) << "the replay saved nothing";
  EXPECT_FALSE(std::filesystem::exists(dataDir / "GAMEDATA" / "ClothesInfo"));
  GameManager::isStart = GameManager::isMove = false;
  return out;
}

// The event lines without the replay's closing result line.
std::string WithoutResult(const std::string& events) {
  std::istringstream in(events);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("\"event\":\"result\"") == std::string::npos) out += line + "\n";
  return out;
}

// The events' names in order, those of `kinds` only: "death revive win".
std::string EventNames(const std::string& events, const std::vector<std::string>& kinds) {
  std::istringstream in(events);
  std::string line, out;
  while (std::getline(in, line))
    for (const std::string& k : kinds)
      if (line.find("\"event\":\"" + k + "\"") != std::string::npos) out += (out.empty() ? "" : " ") + k;
  return out;
}

// The gold of the last "gold" event; 7 (the session's starting gold) when there was none.
int LastGold(const std::string& events) {
  const std::string key = R"("event":"gold","gold":)";
  const std::size_t at = events.rfind(key);
  return at == std::string::npos ? 7 : std::stoi(events.substr(at + key.size()));
}

TEST(RecordReplay, ASessionReplaysHeadlessToTheSameOutcome) {
  struct Case {
    const char* name;
    Plan plan;
    const char* story;  // the deaths, revives and wins, in order
    const char* panel;  // a panel the session showed
    int goldAfter;  // the profile's gold at the end (7 at the start)
    int pauses = 0;  // times the pause panel came up
  };
  const Case cases[] = {
      {"a death, a revive through the advertisement, a win", Plan::ReviveAndWin, "death revive win", "WinPanel", 7 + 3},
      {"a death, the advertisement skipped, the failed panel", Plan::SkipTheAd, "death", "GameFailedPanel", 7},
      {"hidden from the attack, a win", Plan::HideAndWin, "win", "WinPanel", 7 + 3},
      {"paused as the attack begins and again later, a win", Plan::PauseTwiceAndWin, "win", "PausePanel", 7 + 3, 2},
      {"a character put on, a hat bought, a win", Plan::DressAndWin, "win", "ClothesPanel", 100 - 60 + 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDataDir sessionData, replayData, files;
    const std::filesystem::path recording = files.path() / "session.script";
    const Outcome session = RecordSession(sessionData.path(), c.plan, recording);
    EXPECT_EQ(EventNames(session.events, {"death", "revive", "win"}), c.story) << session.events;
    EXPECT_NE(session.events.find(std::string(R"("panel":")") + c.panel + R"(","shown":true)"), std::string::npos)
        << session.events;
    const Outcome replay = Replay(replayData.path(), recording);
    EXPECT_EQ(WithoutResult(replay.events), session.events);
    EXPECT_EQ(replay.frames, session.frames) << "every frame, with its own time";
    EXPECT_EQ(replay.time, session.time) << "to the last bit";
    EXPECT_EQ(replay.gold, session.gold);
    EXPECT_EQ(replay.started, session.started);
    EXPECT_FALSE(session.profile.empty());
    EXPECT_EQ(replay.profile, session.profile) << "the same profile bytes";
    EXPECT_EQ(replay.clothes, session.clothes) << "the same wardrobe";
    EXPECT_EQ(LastGold(session.events), c.goldAfter) << session.events;
    std::size_t pauses = 0;
    for (std::size_t at = 0;
         (at = session.events.find(R"("panel":"PausePanel","shown":true)", at)) != std::string::npos; ++at)
      ++pauses;
    EXPECT_EQ(pauses, static_cast<std::size_t>(c.pauses)) << session.events;
  }
}

TEST(RecordReplay, TheRecordingIsAReadableScript) {
  testing::TempDataDir data, files;
  const std::filesystem::path recording = files.path() / "session.script";
  RecordSession(data.path(), Plan::ReviveAndWin, recording);
  const auto bytes = testing::ReadBytes(recording);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("#@ host recorded\n"), std::string::npos);
  EXPECT_NE(text.find("#@ profile "), std::string::npos) << "the profile it started from";
  EXPECT_NE(text.find(" frames 0.0"), std::string::npos);
  // The start button's press, in reference pixels (the 180x320 window's points six times over).
  EXPECT_NE(text.find(R"( inputs [{"pointer":"down","x":)"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find(R"({"message":{"object":"SDKManager","method":"FormAndroid","text":"ShowRewardedAd_1"}})"),
            std::string::npos)
      << "the host's reply to the advertisement";
  EXPECT_NE(text.find(" quit\n"), std::string::npos);
}

// A host message that is not UTF-8 cannot go into JSON as it is: the recording keeps the frame
// with U+FFFD in its place instead of throwing out of the front end's frame.
TEST(RecordReplay, AHostMessageNotInUtf8IsRecordedWithReplacementCharacters) {
  testing::TempDataDir data;
  engine::World world(engine::WorldOptions{.assetRoots = kShipped, .dataDir = data.path()});
  SessionRecorder recorder(world);
  world.inbox().Post({"SDKManager", "FormAndroid",
                      "ShowRewardedAd_\xff"
                      "1"});
  ASSERT_NO_THROW(recorder.BeforeFrame(1.0f / 60, {}));
  const std::string text = recorder.Text();
  EXPECT_NE(text.find("\"text\":\"ShowRewardedAd_\xef\xbf\xbd"
                      "1\""),
            std::string::npos)
      << text;
  EXPECT_EQ(world.inbox().Take().size(), 1u) << "the message is still delivered";
}

TEST(RecordReplay, MalformedRecordedLinesAreScriptErrors) {
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"0.1 frames 0.016 abc", "not 'abc'"},
      {"0.1 frames 0", "above 0"},
      {"0.1 inputs [{\"pointer\":\"sideways\",\"x\":1,\"y\":2,\"id\":0}]", "down, move or up"},
      {"0.1 inputs [{\"key\":\"Q\"}]", "unknown key"},
      {"0.1 inputs {\"text\":\"a\"}", "a JSON list"},
  };
  const ScriptActions actions = ScriptActions::Default();
  for (const Case& c : cases) {
    const auto parsed = ParseScript(c.line, actions.syntax());
    const ScriptError* e = std::get_if<ScriptError>(&parsed);
    ASSERT_NE(e, nullptr) << c.line;
    EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.line << ": " << e->reason;
  }
}

TEST(RecordReplay, Base64RoundTrips) {
  for (std::size_t n = 0; n < 8; ++n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 97 + 200));
    const std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(Base64Decode(text), bytes) << n;
  }
  EXPECT_EQ(Base64Encode({'M', 'a', 'n'}), "TWFu");
  EXPECT_FALSE(Base64Decode("TWF").has_value());
  EXPECT_FALSE(Base64Decode("TW!u").has_value());
  EXPECT_FALSE(Base64Decode("T=Fu").has_value());
}

}  // namespace
}  // namespace Orvane
