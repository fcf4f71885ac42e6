#pragma once
// Where the game's fixed-shape screen sits inside a window of any shape: the largest rectangle
// of the screen's aspect that fits, centred, in whole output pixels; the rest are bars. Screen
// pixels (what the draw list and pointer events use) start at the viewport's top-left corner.
//
//   auto box = engine::Letterbox::Fit({1080, 1920}, 1200, 1600);  // 900x1600 at (150, 0)
//   engine::Vec2 screen = box.ToScreen(engine::WindowToOutput(mouse, window, output));
#include <algorithm>
#include <cmath>

#include "engine/base/math.h"

namespace engine {

struct Letterbox {
  int x = 0, y = 0, width = 0, height = 0;  // the viewport, output pixels

  static Letterbox Fit(Vec2 aspect, int outputWidth, int outputHeight) {
    Letterbox b;
    if (outputWidth <= 0 || outputHeight <= 0 || !(aspect.x > 0) || !(aspect.y > 0)) return b;
    const double scale = std::min(outputWidth / double(aspect.x), outputHeight / double(aspect.y));
    b.width = std::clamp(static_cast<int>(std::lround(aspect.x * scale)), 1, outputWidth);
    b.height = std::clamp(static_cast<int>(std::lround(aspect.y * scale)), 1, outputHeight);
    b.x = (outputWidth - b.width) / 2;
    b.y = (outputHeight - b.height) / 2;
    return b;
  }
  Vec2 size() const { return {float(width), float(height)}; }
  Vec2 ToScreen(Vec2 output) const { return {output.x - float(x), output.y - float(y)}; }
  Vec2 ToOutput(Vec2 screen) const { return {screen.x + float(x), screen.y + float(y)}; }
  /// Inside the viewport (not on a bar).
  bool Contains(Vec2 output) const {
    return output.x >= float(x) && output.y >= float(y) && output.x < float(x + width) && output.y < float(y + height);
  }
  /// The nearest screen point inside the viewport.
  Vec2 Clamp(Vec2 screen) const {
    return {std::clamp(screen.x, 0.0f, float(width) - 0.001f), std::clamp(screen.y, 0.0f, float(height) - 0.001f)};
  }
  friend constexpr bool operator==(const Letterbox&, const Letterbox&) = default;
};

/// A window coordinate (points, as mouse events carry) in output pixels: the two differ on a
/// high-density display, where one point covers several pixels.
inline Vec2 WindowToOutput(Vec2 point, Vec2 windowPoints, Vec2 outputPixels) {
  if (!(windowPoints.x > 0) || !(windowPoints.y > 0)) return point;
  return {point.x * outputPixels.x / windowPoints.x, point.y * outputPixels.y / windowPoints.y};
}

/// The window size (points) to open on a display whose usable area is `usable` points: the
/// screen's aspect at 85% of the usable height, never above `largest`; on a small display (usable
/// height under 1200 points) never above `small`.
inline Vec2 FitWindow(Vec2 usable, Vec2 aspect = {1080, 1920}, Vec2 largest = {1080, 1920}, Vec2 small = {540, 960}) {
  float h = std::floor(usable.y * 0.85f);
  h = std::min(h, largest.y);
  if (usable.y < 1200) h = std::min(h, small.y);
  float w = std::floor(h * aspect.x / aspect.y);
  if (w > usable.x * 0.95f) {  // a display narrower than it is tall
    w = std::floor(usable.x * 0.95f);
    h = std::floor(w * aspect.y / aspect.x);
  }
  return {std::max(w, 90.0f), std::max(h, 160.0f)};
}

}  // namespace engine
