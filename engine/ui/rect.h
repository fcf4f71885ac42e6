#pragma once
// An axis-aligned rectangle, y up: (x, y) is the bottom-left corner.
//
//   engine::ui::Rect r = engine::ui::Rect::FromMinMax({0, 0}, {100, 50}); r.Contains({10, 10});
#include <algorithm>

#include "engine/base/math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Half-open: the left and bottom edges are inside, the right and top edges are not, so two
  /// rectangles that touch never both contain a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  /// The common part; zero width or height when they do not overlap.
  Rect Intersection(const Rect& o) const {
    const Vec2 lo{std::max(x, o.x), std::max(y, o.y)};
    const Vec2 hi{std::max(lo.x, std::min(x + width, o.x + o.width)),
                  std::max(lo.y, std::min(y + height, o.y + o.height))};
    return FromMinMax(lo, hi);
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine::ui
