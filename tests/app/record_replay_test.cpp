// A window session recorded from injected SDL events, with frame times that vary as a real
// machine's do, replays headless to the same outcome, event by event, and the same profile.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pointer.h"
#include "engine/sdl/front_end.h"
#include "engine/world.h"
#include "orvane/data/user_manager.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/recording.h"
#include "orvane/tools/run_watch.h"
#include "orvane/tools/script_run.h"
#include "tests/orvane/temp_data_dir.h"
#include "tests/support/offscreen.h"
#include "tests/support/run_start.h"
#include "tests/support/temp_assets.h"

namespace Orvane {
namespace {

// Until the main screen exists: a start button that does what its start button will.
class StartOnClick : public engine::Component, public engine::PointerClickHandler {
 public:
  void OnPointerClick(const engine::PointerEventData&) override {
    PrepareRun();
    StartRun();
  }
};

void Register(engine::World& world) {
  RegisterTypes(world.types());
  world.types().Register<StartOnClick>("StartOnClick");
}

// The look fixture's play field with a start button at canvas (540, 300): in the sessions'
// 180x320 window (small: drawing is not what is tested) window point (90, 270).
struct Content {
  testsupport::TempAssets root;
  Content() {
    root.Write("Scenes/Main.scene", R"({ "roots": [
      {"name": "Camera", "position": [1.35, 0.8], "components": [{"type": "Camera", "orthographicSize": 6}]},
      {"name": "LayerList", "components": [{"type": "GameLayer"}], "children": [
        {"name": "SceneBgLayer", "template": "Prefabs/Field/SceneBgLayer"},
        {"name": "RoleLayer", "components": [{"type": "RoleLayer"}]},
        {"name": "BossLayer", "position": [3.4, 10.4], "components": [{"type": "BossLayer"}]},
        {"name": "BarrierLayer", "template": "Prefabs/Field/BarrierLayer"}]},
      {"name": "Canvas", "tag": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "GameInput", "components": [{"type": "GameInput"}]},
        {"name": "StartBtn", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 300], "sizeDelta": [400, 160]},
          {"type": "Image"}, {"type": "Button"}, {"type": "StartOnClick"}]}]},
      {"name": "GlobalVolume", "template": "Prefabs/Field/GlobalVolume"},
      {"name": "RainPrefab2D", "template": "Prefabs/Field/RainPrefab2D"}]})");
  }
  std::vector<std::filesystem::path> Roots() const {
    return {root.root(), ORVANE_FIXTURES "/desktop", ORVANE_FIXTURES "/game", ORVANE_ASSETS};
  }
};

// How a session ended, as both sides can tell.
struct Outcome {
  std::string events;  // the run's JSON event lines
  double time = 0;
  std::uint64_t frames = 0;
  int gold = 0;
  bool started = false;
  std::vector<std::uint8_t> profile;
};

std::vector<std::uint8_t> ProfileBytes(const std::filesystem::path& dataDir) { return testing::ReadBytes(dataDir / "GAMEDATA" / "UserInfo"); }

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

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Plays the session in a hidden window and records it. `press` and `release` are the game times
// of the finger held on the game screen (never: negative).
Outcome RecordSession(const Content& content, const std::filesystem::path& dataDir, double press, double release,
                      const std::filesystem::path& recording) {
  testsupport::UseOffscreenSdl();
  GameManager::isStart = GameManager::isMove = false;
  std::ostringstream events;
  Outcome out;
  {
    engine::World world(engine::WorldOptions{.assetRoots = content.Roots(), .dataDir = dataDir});
    Register(world);
    UserManager::Instance().SetUnlockLevelIndex(2);  // a player past the guided level
    engine::sdl::FrontEndOptions o;
    o.video = {.width = 180, .height = 320, .hidden = true, .software = true};
    o.sound = false;
    engine::sdl::FrontEnd frontEnd(world, o);
    std::string error;
    EXPECT_TRUE(frontEnd.Open(&error)) << error;
    SessionRecorder recorder(world);
    frontEnd.SetBeforeFrame([&](float dt, const std::vector<engine::InputRecord>& input) { recorder.BeforeFrame(dt, input); });
    EXPECT_TRUE(world.LoadScene("Scenes/Main"));
    RunWatch watch(world, events);
    JitteryClock clock;
    bool clicked = false, pressed = false, released = false;
    frontEnd.Step(engine::sdl::FrontEnd::kFrameSeconds);
    watch.Poll();
    while (world.time().time < 22) {
      const double t = world.time().time;
      if (!clicked && t > 0.5) {
        frontEnd.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 90, 270));
        frontEnd.Handle(Mouse(SDL_MOUSEBUTTONUP, 91, 269));
        clicked = true;
      }
      if (press >= 0 && !pressed && t > press) {
        frontEnd.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 90, 133));
        pressed = true;
      }
      if (pressed && !released && t > release) {
        frontEnd.Handle(Mouse(SDL_MOUSEBUTTONUP, 90, 133));
        released = true;
      }
      frontEnd.Step(clock.Next());
      watch.Poll();
    }
    EXPECT_TRUE(recorder.Write(recording, &error)) << error;
    Observe(world, events, out);
  }
  out.profile = ProfileBytes(dataDir);
  GameManager::isStart = GameManager::isMove = false;
  return out;
}

// Replays the recording headless, as `orvane --headless --script` does.
Outcome Replay(const Content& content, const std::filesystem::path& dataDir, const std::filesystem::path& recording) {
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
    engine::World world(engine::WorldOptions{.assetRoots = content.Roots(), .dataDir = dataDir});
    Register(world);
    EXPECT_TRUE(InstallProfile(setup, world, &error)) << error;
    EXPECT_TRUE(world.LoadScene("Scenes/Main"));
    ScriptRun run(world, std::move(*script), actions, events);
    while (!run.finished()) {
      world.Frame(run.TakeFrameTime().value_or(1.0f / 60));
      run.Update();
    }
    EXPECT_EQ(run.exitCode(), 0);
    Observe(world, events, out);
  }
  out.profile = ProfileBytes(dataDir);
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

TEST(RecordReplay, ASessionReplaysHeadlessToTheSameOutcome) {
  struct Case {
    const char* name;
    double press, release;
    const char* outcome;  // the event the run ends with
  };
  const Case cases[] = {
      // Started at 0.5 s: holds inside the shelter through the attack, then runs to the end.
      {"a win", 4.95, 9.6, "\"event\":\"win\""},
      // Never holds: caught outside the shelter by the attack.
      {"a death", -1, -1, "\"event\":\"death\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Content content;
    testing::TempDataDir sessionData, replayData, files;
    const std::filesystem::path recording = files.path() / "session.script";
    const Outcome session = RecordSession(content, sessionData.path(), c.press, c.release, recording);
    ASSERT_NE(session.events.find(c.outcome), std::string::npos) << session.events;
    const Outcome replay = Replay(content, replayData.path(), recording);
    EXPECT_EQ(WithoutResult(replay.events), session.events);
    EXPECT_EQ(replay.frames, session.frames) << "every frame, with its own time";
    EXPECT_EQ(replay.time, session.time) << "to the last bit";
    EXPECT_EQ(replay.gold, session.gold);
    EXPECT_EQ(replay.started, session.started);
    EXPECT_FALSE(session.profile.empty());
    EXPECT_EQ(replay.profile, session.profile);
  }
}

TEST(RecordReplay, TheRecordingIsAReadableScript) {
  Content content;
  testing::TempDataDir data, files;
  const std::filesystem::path recording = files.path() / "session.script";
  RecordSession(content, data.path(), 4.95, 9.6, recording);
  const auto bytes = testing::ReadBytes(recording);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("#@ host recorded\n"), std::string::npos);
  EXPECT_NE(text.find(" frames 0.0"), std::string::npos);
  EXPECT_NE(text.find(R"( inputs [{"pointer":"down","x":540.0,"y":1620.0,"id":0},{"pointer":"up","x":546.0,"y":1614.0,"id":0}])"),
            std::string::npos)
      << "the start button's centre in reference pixels:\n" << text.substr(0, 2000);
  EXPECT_NE(text.find(" quit\n"), std::string::npos);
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
