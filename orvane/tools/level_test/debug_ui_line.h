#pragma once
// DeBugUILine: the touch areas, outlined. While the debug overlay is on (engine/render/debug_draw.h:
// a window started with --debug-ui, switched by F2) it draws a blue outline round every UI
// graphic that takes pointers, so a level designer sees what a finger can hit. With the overlay
// off it draws nothing: the running game never shows it.
//
//   DeBugUILine::Attach(world);                            // once, before the scene loads
//   for (const UIOutline& o : DeBugUILine::Outlines(world)) Draw(o.corners, o.color);
//
// Outlines() is the data the overlay draws, for any renderer or tool: one outline per active,
// enabled Graphic whose raycastTarget is on, on every active root canvas from the lowest
// sortingOrder up, each in its draw order; its corners in screen pixels (origin top left, y
// down) in the engine's order bottom-left, top-left, top-right, bottom-right. The overlay gets
// the four lines corner 0 to 1, 1 to 2, 2 to 3 and 3 to 0.
#include <array>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/object.h"

namespace Orvane {

struct UIOutline {
  std::array<engine::Vec2, 4> corners;  // screen pixels: bottom-left, top-left, top-right, bottom-right
  engine::Color color;
};

class DeBugUILine : public engine::Component, public engine::DebugDrawer {
 public:
  static constexpr engine::Color kLineColor{0, 0, 1, 1};  // pure blue

  /// The touch areas now, as described above.
  static std::vector<UIOutline> Outlines(engine::World& world);
  /// A root "DeBugUILine" with the component, kept through scene loads; the one there is when
  /// the World has one already.
  static DeBugUILine& Attach(engine::World& world);

  void OnDrawDebug(engine::DebugDraw& debug) override;
};

}  // namespace Orvane
