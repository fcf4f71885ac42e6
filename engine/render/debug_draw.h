#pragma once
// The debug overlay: lines drawn over everything, for checking what a player cannot see (touch
// areas, say). Off by default; the window's F2 key and a tool's switch turn it on.
//
//   auto& debug = world.System<engine::DebugDraw>();
//   debug.enabled = true;
//   debug.Line({0, 0}, {100, 0}, {0, 0, 1, 1});   // screen pixels, this frame only
//
// While it is on, each drawn frame asks every active, enabled component that is a DebugDrawer
// for its lines, then draws them in the draw list's overlay pass (a level tool outlining every
// UI element that takes pointers, say).
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/world.h"

namespace engine {

class DebugDraw : public WorldSystem {
 public:
  struct Segment {
    Vec2 a, b;
    Color color;
  };
  explicit DebugDraw(World&) {}

  bool enabled = false;
  /// A line for the frame being drawn (screen pixels); ignored while the overlay is off.
  void Line(Vec2 a, Vec2 b, Color color) {
    if (enabled) lines_.push_back({a, b, color});
  }
  /// The lines given since the last Take, handed over.
  std::vector<Segment> Take() {
    std::vector<Segment> out;
    out.swap(lines_);
    return out;
  }

 private:
  std::vector<Segment> lines_;
};

/// A component that draws on the debug overlay.
class DebugDrawer {
 public:
  virtual ~DebugDrawer() = default;
  virtual void OnDrawDebug(DebugDraw& debug) = 0;
};

}  // namespace engine
