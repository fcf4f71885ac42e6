#pragma once
// The desktop front end: one window, sound and the frame loop for one World.
//
//   engine::sdl::FrontEnd fe(world, {.video = {.title = "Orvane"}});
//   if (!fe.Open(&error)) ...;              // before the scene loads: clips load on its device
//   world.LoadScene("Scenes/Main");
//   return fe.Run();                        // the desktop's loop; a browser calls RunFrame()
//
// One frame (RunFrame): SDL events (quit, window, keys, pointers) -> World::Frame(measured time,
// capped at kMaxFrame; the first frame one frame's time) -> afterFrame -> present. Every host
// runs the same frame and owns the loop around it: Run() is the desktop's, 60 frames a second
// (presenting waits for vsync where the renderer has it, and a frame limiter sleeps off the rest
// of each 1/60 s either way); the browser calls RunFrame from its own main loop, once per
// animation frame. While the window is minimised or hidden (or the app is in the background, or
// the page hidden) no frame runs, sound is suspended and held pointers are lifted; the first
// frame afterwards counts one frame's time, not the pause.
// Pointers and keys go through the InputMapper. Esc (a phone's back key) asks `onBack` first
// (whether the game takes it) and quits when it declines; F2 switches the debug overlay; closing
// the window quits, and so does the game's Platform::quitRequested. Losing the focus, and
// going away (minimised, hidden, the background, the page hidden), is the host's pause request:
// the game hears Key::Pause in the next frame it runs, and a recording keeps it like any key.
//
// A fixed frame time (screenshots, tests) runs frames back to back without waiting.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/scene/world.h"
#include "engine/sdl/drawer.h"
#include "engine/sdl/input_mapper.h"
#include "engine/sdl/video.h"

namespace engine::sdl {

class MixerAudioDevice;

/// Something the front end shows over the game that takes every pointer while it is up (the
/// host's advertisement): the game gets no pointer input meanwhile, and held ones are lifted
/// when it comes up.
class Modal {
 public:
  virtual ~Modal() = default;
  virtual bool active() const = 0;
  /// Adds its commands (overlay pass, screen pixels) to the frame's list.
  virtual void Draw(DrawList& list) = 0;
  /// A press released at `screen` pixels.
  virtual void Click(Vec2 screen) = 0;
  /// Esc while it is up (the game hears none); by default nothing.
  virtual void Back() {}
};

struct FrontEndOptions {
  VideoOptions video;
  bool sound = true;  // open the audio output (none: silent, one warning)
  float fixedFrame = 0;  // > 0: every frame this many seconds, back to back
  double stopAfter = -1;  // >= 0: stop once this many game seconds have passed
  std::filesystem::path screenshot;  // when set: the last frame as PNG
  /// Esc: true when it closed something (a pop-up); false lets Esc quit.
  std::function<bool()> onBack;
  /// After each frame is drawn, before it is presented (a script's lines); false ends the run.
  std::function<bool()> afterFrame;
  /// Before each frame: its time, and the input queued for it (a recorder).
  std::function<void(float seconds, const std::vector<InputRecord>& input)> beforeFrame;
};

/// CPU time per frame, seconds.
struct FrameStats {
  std::vector<float> update, draw;
  std::size_t frames() const { return draw.size(); }
  /// Median and 99th percentile of `samples` (0 when empty).
  static float Median(std::vector<float> samples);
  static float Percentile99(std::vector<float> samples);
  /// "frames 600; update median 0.41 ms, p99 0.90 ms; draw median 2.10 ms, p99 3.02 ms"
  std::string Summary() const;
};

class FrontEnd {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr float kMaxFrame = 0.1f;

  FrontEnd(World& world, FrontEndOptions options);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  /// Opens the window and sound and installs them in the World; false and `error` set when no
  /// window can be opened.
  bool Open(std::string* error);
  /// One frame as every host runs it (nothing but events while suspended); false once the run
  /// is over: quit, stopAfter reached, afterFrame declined, or the screenshot could not be
  /// written. Call again after false does nothing.
  bool RunFrame();
  /// Runs frames until the run is over, paced as above; exitCode().
  int Run();
  /// 0 when all went well, 1 when the screenshot could not be written.
  int exitCode() const { return exitCode_; }
  /// Runs one frame of `seconds` and draws it (not presented).
  void Step(float seconds);
  /// Replaces FrontEndOptions::afterFrame (for what exists only once the scene has loaded).
  void SetAfterFrame(std::function<bool()> afterFrame) { options_.afterFrame = std::move(afterFrame); }
  void SetBeforeFrame(decltype(FrontEndOptions::beforeFrame) beforeFrame) {
    options_.beforeFrame = std::move(beforeFrame);
  }
  /// Shows `modal` over the game while it is active (nullptr: none). It must outlive its use.
  void SetModal(Modal* modal);
  /// Handles one SDL event as the loop does (tests inject events through here or SDL's queue).
  void Handle(const SDL_Event& e);
  /// Pumps SDL's queue through Handle.
  void PollEvents();
  /// The game time the next frame runs after `realSeconds` of real time since the last one:
  /// the fixed frame time when there is one, one frame's time right after a suspension, else
  /// the real time up to kMaxFrame.
  float NextFrameTime(double realSeconds);

  /// The window was closed, Esc quit, or the game asked to end.
  bool quitRequested() const { return quit_ || world_.platform().quitRequested; }
  /// The host's pause request (RequestPause below is how every host makes it): Key::Pause
  /// reaches the game in the next frame, recorded with that frame's input. Nothing before the
  /// first frame (nothing is shown to pause yet).
  void RequestPause();
  bool suspended() const { return suspended_; }
  /// The debug overlay's switch (F2).
  bool debugOverlay() const;
  /// Flips it, as F2 does (a script's "key F2" in the window too).
  void ToggleDebugOverlay();
  const InputMapper& input() const { return input_; }
  const FrameStats& stats() const { return stats_; }
  Video& video() { return *video_; }
  Drawer& drawer() { return *drawer_; }
  World& world() { return world_; }

 private:
  void Suspend(bool suspended);
  void KeyDown(const SDL_KeyboardEvent& k);

  World& world_;
  FrontEndOptions options_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Drawer> drawer_;
  bool quit_ = false;
  bool over_ = false;
  int exitCode_ = 0;
  bool suspended_ = false;
  bool resumed_ = true;  // the next frame counts one frame's time (the first one too)
  std::chrono::steady_clock::time_point lastFrame_;
  InputMapper input_;
  std::vector<InputRecord> frameInput_;  // queued since the last frame
  Modal* modal_ = nullptr;
  FrameStats stats_;
};

}  // namespace engine::sdl
