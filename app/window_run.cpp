#include "app/window_run.h"

#include <cstdio>

#include "engine/log.h"
#include "engine/sdl/front_end.h"
#include "orvane/register.h"

namespace app {

int RunWindow(const WindowRun& run, engine::WorldOptions worldOptions) {
  engine::World world(std::move(worldOptions));
  Orvane::RegisterTypes(world.types());

  engine::sdl::FrontEndOptions fe;
  const bool shot = !run.screenshot.empty();
  fe.video.width = run.width > 0 ? run.width : shot ? 540 : 0;
  fe.video.height = run.height > 0 ? run.height : shot ? 960 : 0;
  // A screenshot is the same picture on every machine: drawn in software, frame by fixed frame.
  fe.video.hidden = shot;
  fe.video.software = shot;
  fe.sound = !shot;
  fe.fixedFrame = shot ? engine::sdl::FrontEnd::kFrameSeconds : 0;
  fe.stopAfter = run.seconds;
  fe.screenshot = run.screenshot;
  // Esc on the main screen quits; the panel manager closes the top pop-up first once it has one.
  fe.onBack = [] { return false; };

  engine::sdl::FrontEnd frontEnd(world, fe);
  std::string error;
  if (!frontEnd.Open(&error)) {
    engine::LogError(error);
    return 1;
  }
  if (!world.LoadScene(run.scene)) return 1;
  const int code = frontEnd.Run();
  if (run.stats) std::printf("%s\n", frontEnd.stats().Summary().c_str());
  return code;
}

}  // namespace app
