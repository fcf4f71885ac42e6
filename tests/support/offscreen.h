#pragma once
// SDL without a display or a sound card: the offscreen video driver and the dummy audio driver,
// set before SDL starts. Every machine has both, so no window test is ever skipped.
#include <cstdlib>

namespace testsupport {

inline void UseOffscreenSdl() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace testsupport
