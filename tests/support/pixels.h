#pragma once
// Channels of a 0xRRGGBB pixel (engine::sdl::Picture), for tests that probe what was drawn.
#include <cstdint>

namespace testsupport {

inline int R(std::uint32_t p) { return int(p >> 16) & 0xFF; }
inline int G(std::uint32_t p) { return int(p >> 8) & 0xFF; }
inline int B(std::uint32_t p) { return int(p) & 0xFF; }
inline int Brightness(std::uint32_t p) { return R(p) + G(p) + B(p); }

}  // namespace testsupport
