#pragma once
// The game in a window: the start scene on the desktop front end, a scripted session in it, or
// a screenshot of it.
//
//   app::WindowRun run{.screenshot = "shot.png", .seconds = 3};
//   return app::RunWindow(run, worldOptions, host);
//
// A screenshot run draws in software into a hidden 540x960 window (unless a size is given),
// frame after fixed 1/60 s frame, so it needs no display and gives the same picture on every
// machine. A script plays as it does headless (orvane/tools/script_run.h) and its "screenshot
// FILE" lines write the frame they run after.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/scene/world.h"

class HostSession;

namespace app {

struct WindowRun {
  std::string scene = "Scenes/Main";
  std::filesystem::path screenshot;  // set: a hidden window, the software renderer, fixed frames
  std::filesystem::path script;      // set: played in the window; its result is the exit code
  std::filesystem::path record;      // set: the session is written there as a replayable script
  double seconds = -1;               // >= 0: stop after this many game seconds
  bool stats = false;                // print frame statistics at exit
  bool debugUi = false;              // start with the debug overlay on (F2 switches it)
  bool software = false;             // SDL's software renderer instead of the GPU's
  int width = 0, height = 0;         // window size in points; 0: fit the display (screenshots 540x960)
  std::function<void(engine::World&)> configure;  // runs on the World before its scene loads
};

/// Runs the game, its platform services talking to `host`; the process's exit code.
int RunWindow(const WindowRun& run, engine::WorldOptions world, const HostSession& host);

}  // namespace app
