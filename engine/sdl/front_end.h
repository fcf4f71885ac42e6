#pragma once
// The desktop front end: one window, sound and the frame loop for one World.
//
//   engine::sdl::FrontEnd fe(world, {.video = {.title = "Orvane"}});
//   if (!fe.Open(&error)) ...;              // before the scene loads: clips load on its device
//   world.LoadScene("Scenes/Main");
//   return fe.Run();
//
// The loop: SDL events (quit, window, keys, pointers) -> World::Frame(measured time, capped at
// kMaxFrame) -> present. 60 frames a second: presenting waits for vsync where the renderer has
// it, and a frame limiter sleeps off the rest of each 1/60 s either way. While the window is
// minimised or hidden (or the app is in the background) no frame runs and sound is suspended;
// the first frame afterwards counts one frame's time, not the pause. Esc asks `onBack` first (a
// pop-up to close) and quits when it declines; closing the window quits.
//
// A fixed frame time (screenshots, tests) runs frames back to back without waiting.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/sdl/drawer.h"
#include "engine/sdl/video.h"
#include "engine/world.h"

namespace engine::sdl {

class MixerAudioDevice;

struct FrontEndOptions {
  VideoOptions video;
  bool sound = true;                 // open the audio output (none: silent, one warning)
  float fixedFrame = 0;              // > 0: every frame this many seconds, back to back
  double stopAfter = -1;             // >= 0: stop once this many game seconds have passed
  std::filesystem::path screenshot;  // when set: the last frame as PNG
  /// Esc: true when it closed something (a pop-up); false lets Esc quit.
  std::function<bool()> onBack;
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
  /// Runs frames until quit (or stopAfter); 0 when all went well, 1 when the screenshot could
  /// not be written.
  int Run();
  /// Runs one frame of `seconds` and draws it (not presented).
  void Step(float seconds);
  /// Handles one SDL event as the loop does (tests inject events through here or SDL's queue).
  void Handle(const SDL_Event& e);
  /// Pumps SDL's queue through Handle.
  void PollEvents();

  bool quitRequested() const { return quit_; }
  bool suspended() const { return suspended_; }
  bool debugOverlay() const { return debugOverlay_; }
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
  bool suspended_ = false;
  bool resumed_ = false;  // the next frame counts one frame's time
  bool debugOverlay_ = false;
  FrameStats stats_;
};

}  // namespace engine::sdl
