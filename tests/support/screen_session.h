#pragma once
// The game as a player sees it, for tests that probe pixels and for the drawing benchmarks: the
// start scene on some asset roots in a hidden window of the desktop front end (540x960 unless
// told), drawn by SDL's software renderer under the offscreen driver, frame after fixed 1/60 s
// frame, and played by the lines of a scripted run (the same clicks and touches a player's
// pointer makes).
//
//   testsupport::ScreenSession s({ORVANE_ASSETS});
//   Orvane::UserManager::Instance().SetGoldNum(120);  // the profile, before the first frame
//   ASSERT_EQ(s.Play("0 wait-active Canvas/MainPanel/StartBtn 3"), "");
//   const engine::ScreenRect start = *s.Bounds("Canvas/MainPanel/StartBtn");
//   const engine::sdl::Picture frame = s.Frame();
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/scene/world.h"
#include "engine/sdl/front_end.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gestures.h"
#include "engine/ui/rect_transform.h"
#include "orvane/game/game_manager.h"
#include "orvane/register.h"
#include "orvane/tools/script_run.h"
#include "tests/support/offscreen.h"
#include "tests/support/temp_assets.h"

namespace testsupport {

class ScreenSession {
 public:
  static constexpr float kFrame = engine::sdl::FrontEnd::kFrameSeconds;

  /// The start scene loaded on `roots` (earlier roots win) with a fresh profile; no frame run
  /// yet, so the profile can still be changed before the screens read it. The window is
  /// `width` x `height` pixels, the game's screen letterboxed inside it.
  explicit ScreenSession(std::vector<std::filesystem::path> roots, const std::string& scene = "Scenes/Main",
                         int width = 540, int height = 960) {
    UseOffscreenSdl();
    ResetRunFlags();
    world_ =
        std::make_unique<engine::World>(engine::WorldOptions{.assetRoots = std::move(roots), .dataDir = data_.root()});
    Orvane::RegisterTypes(world_->types());
    engine::sdl::FrontEndOptions o;
    o.video = {.width = width, .height = height, .hidden = true, .software = true};
    o.sound = false;
    o.fixedFrame = kFrame;
    frontEnd_ = std::make_unique<engine::sdl::FrontEnd>(*world_, o);
    std::string error;
    if (!frontEnd_->Open(&error))
      problem_ = "no window: " + error;
    else if (!world_->LoadScene(scene))
      problem_ = "no scene " + scene;
  }
  ~ScreenSession() {
    frontEnd_.reset();
    world_.reset();
    ResetRunFlags();
  }
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;

  /// Why the session could not start (empty when it did).
  const std::string& problem() const { return problem_; }
  engine::World& world() { return *world_; }
  engine::sdl::FrontEnd& frontEnd() { return *frontEnd_; }
  const std::filesystem::path& dataDir() const { return data_.root(); }

  /// Plays the script's lines, a frame at a time, until they all ran (its times are the
  /// session's game seconds; "+S" on its first line counts from now); empty when every line
  /// held, else the failing line, what it expected and what it found.
  std::string Play(const std::string& script) {
    if (!problem_.empty()) return problem_;
    const Orvane::ScriptActions actions = Orvane::ScriptActions::Default();
    auto parsed = Orvane::ParseScript(script, actions.syntax());
    if (const auto* e = std::get_if<Orvane::ScriptError>(&parsed))
      return "line " + std::to_string(e->line) + " is malformed: " + e->reason;
    Orvane::ScriptRun run(*world_, std::move(std::get<Orvane::Script>(parsed)), actions, events_);
    do {
      frontEnd_->Step(run.TakeFrameTime().value_or(kFrame));
      run.Update();
    } while (!run.finished());
    if (const auto& f = run.failure())
      return "line " + std::to_string(f->line) + " '" + f->source + "': expected " + f->expected + ", found " +
             f->found;
    return {};
  }
  /// Plays `seconds` of game time.
  void Run(double seconds) {
    const double end = world_->time().time + seconds - 1e-9;
    while (world_->time().time < end) frontEnd_->Step(kFrame);
  }
  /// The frame drawn last.
  engine::sdl::Picture Frame() const { return frontEnd_->video().Read(); }
  /// The events of every script played so far, one JSON line each.
  std::string events() const { return events_.str(); }

  /// The screen rectangle (pixels, y down) of the UI element at `path` ("Canvas/MainPanel/..."),
  /// as its template and the canvas's scale place it; nullopt when there is none.
  std::optional<engine::ScreenRect> Bounds(const std::string& path) const {
    const std::size_t slash = path.find('/');
    const engine::SceneObject* root = world_->Find(path.substr(0, slash));
    const engine::SceneObject* o = root && slash != std::string::npos ? root->Find(path.substr(slash + 1)) : root;
    return o ? engine::ui::ScreenBounds(*o) : std::nullopt;
  }

 private:
  static void ResetRunFlags() { Orvane::GameManager::isStart = Orvane::GameManager::isMove = false; }
  TempAssets data_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::sdl::FrontEnd> frontEnd_;
  std::string problem_;
  std::ostringstream events_;
};

}  // namespace testsupport
