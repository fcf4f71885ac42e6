#pragma once
// The game in a window: the start scene on the desktop front end, or a screenshot of it.
//
//   app::WindowRun run{.screenshot = "shot.png", .seconds = 3};
//   return app::RunWindow(run, worldOptions);
#include <filesystem>
#include <string>

#include "engine/world.h"

namespace app {

struct WindowRun {
  std::string scene = "Scenes/Main";
  std::filesystem::path screenshot;  // set: a hidden window, the software renderer, fixed frames
  double seconds = -1;               // >= 0: stop after this many game seconds
  bool stats = false;                // print frame statistics at exit
  int width = 0, height = 0;         // window size in points; 0: fit the display (screenshots 540x960)
};

/// Runs the game; the process's exit code.
int RunWindow(const WindowRun& run, engine::WorldOptions world);

}  // namespace app
