#pragma once
// Where one frame's world pass looks different from the last one's, for a backend that keeps the
// world's picture from frame to frame and draws it again only there:
//
//   const engine::WorldChanges changes = engine::CompareWorld(lastFrame, thisFrame);
//   if (!changes.everything)
//     for (engine::ScreenRect r : changes.areas) ...;  // draw the world again, clipped to r
//
// The world pass is the leading run of World commands (engine/render/draw_list.h). The two runs are
// paired command by command in drawing order; each pair not drawn alike (shape, points, text,
// colour, clip) adds the box either command reaches. Everything changed when the runs cannot be
// paired (a command more or less), when the screen or the clear colour changed, or when a changed
// command reaches no box of its own (text, whose width is the font's; the screen effects). Areas
// are whole pixels inside the screen, overlapping ones merged, at most kMaxChangedAreas.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine {

inline constexpr std::size_t kMaxChangedAreas = 4;

struct WorldChanges {
  bool everything = false;
  std::vector<ScreenRect> areas;  // disjoint, inside the screen; empty: nothing changed
  /// Square pixels the areas cover (the whole screen when everything changed).
  float Area(Vec2 screen) const;
};

WorldChanges CompareWorld(const DrawList& before, const DrawList& now);

/// The number of leading World commands of `list`.
std::size_t WorldPassEnd(const DrawList& list);

/// The screen box command `c` of `list` can touch: its shape turned as drawn, a line's width and
/// a pixel or two of smoothed edge and rounding counted; nullopt for text and the screen effects.
std::optional<ScreenRect> Reach(const DrawCommand& c, const DrawList& list);

/// Whether command `a` of list `la` and command `b` of list `lb` put the same pixels on screen.
bool DrawnAlike(const DrawList& la, const DrawCommand& a, const DrawList& lb, const DrawCommand& b);

}  // namespace engine
