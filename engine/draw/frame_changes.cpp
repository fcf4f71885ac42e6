/*
 * Finds the parts of the screen where the world pass of one draw list differs from that of
 * another. CompareWorld pairs the leading World commands of both lists by index, skips the pairs
 * DrawnAlike accepts, and turns the others into boxes with Reach. OnScreen rounds and cuts those
 * boxes, and AddArea folds them into a short list of disjoint areas. The lists are only read, and
 * indices into points, clips and strings are resolved against the list their command came from.
 */
#include "engine/draw/frame_changes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kEdge = 2;  // smoothed edge and rounding to whole pixels, each side

float Right(ScreenRect r) { return r.x + r.w; }
float Bottom(ScreenRect r) { return r.y + r.h; }

ScreenRect Union(ScreenRect a, ScreenRect b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(Right(a), Right(b)) - x0, std::max(Bottom(a), Bottom(b)) - y0};
}
// The comparisons are strict, so boxes that merely share an edge stay apart: x 0 to 10 and x 10 to
// 20 do not overlap.
bool Overlap(ScreenRect a, ScreenRect b) {
  return a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

// A box `size` centred on `center`, turned by `degrees`, padded by `pad`.
ScreenRect TurnedBox(Vec2 center, Vec2 size, float degrees, float pad) {
  // The absolute cosine and sine give the half extents of the upright box around the turned one. A
  // 40 by 10 box at 90 degrees with pad 2 comes out 14 wide and 44 high. Taking abs of the size
  // keeps a negative size from shrinking the box.
  const float r = degrees * kDegToRad, c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
  const float w = std::abs(size.x), h = std::abs(size.y);
  const float hx = 0.5f * (c * w + s * h) + pad, hy = 0.5f * (s * w + c * h) + pad;
  return {center.x - hx, center.y - hy, 2 * hx, 2 * hy};
}

std::optional<ScreenRect> PointsBox(const DrawList& list, std::uint32_t first, std::uint32_t count, float pad) {
  if (count == 0 || first + count > list.points().size()) return std::nullopt;
  // Starting from the extremes lets the first point set all four sides. lowest() is needed because
  // min() is the smallest positive float, which is wrong for negative coordinates.
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
  for (std::uint32_t i = first; i < first + count; ++i) {
    const Vec2 p = list.points()[i];
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return ScreenRect{x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

// Compares the points themselves, not their offsets, so a shape whose points moved to another
// place in the buffer still counts as unchanged.
bool SamePoints(const DrawList& la, std::uint32_t a, const DrawList& lb, std::uint32_t b, std::uint32_t count) {
  if (a + count > la.points().size() || b + count > lb.points().size()) return false;
  return std::equal(la.points().begin() + a, la.points().begin() + a + count, lb.points().begin() + b);
}

// The rectangle in whole pixels inside the screen; empty when it misses the screen.
std::optional<ScreenRect> OnScreen(ScreenRect r, Vec2 screen) {
  // Rounds outward so that partly covered pixels are included: x 3.4 with width 2.2 becomes 3 to
  // 6.
  const float x0 = std::max(0.0f, std::floor(r.x)), y0 = std::max(0.0f, std::floor(r.y));
  const float x1 = std::min(screen.x, std::ceil(Right(r))), y1 = std::min(screen.y, std::ceil(Bottom(r)));
  if (!(x1 > x0 && y1 > y0)) return std::nullopt;
  return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

// Adds `r`, merging it with every area it overlaps (and what the merge then overlaps), then the
// two areas whose union adds the least while there are too many.
void AddArea(std::vector<ScreenRect>& areas, ScreenRect r) {
  // The scan starts again after each merge because the grown box can reach areas already passed.
  // With areas at x 0 to 10 and 20 to 30 in one row, a box from 8 to 22 takes in the first,
  // becomes 0 to 22, then takes in the second. The erase invalidates the iterator, hence the
  // break.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = areas.begin(); it != areas.end(); ++it)
      if (Overlap(*it, r)) {
        r = Union(r, *it);
        areas.erase(it);
        merged = true;
        break;
      }
  }
  areas.push_back(r);
  while (areas.size() > kMaxChangedAreas) {
    std::size_t bi = 0, bj = 1;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < areas.size(); ++i)
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const ScreenRect u = Union(areas[i], areas[j]);
        // Pixels the union covers beyond its two parts: two 10 by 10 boxes side by side with a gap
        // of 10 cost 300 - 200 = 100.
        const float extra = u.w * u.h - areas[i].w * areas[i].h - areas[j].w * areas[j].h;
        if (extra < best) best = extra, bi = i, bj = j;
      }
    const ScreenRect u = Union(areas[bi], areas[bj]);
    // bj is larger than bi, so erasing it first leaves bi valid. Two areas leave and one returns,
    // so the recursion ends.
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bi));
    AddArea(areas, u);  // the union may overlap a third
  }
}

}  // namespace

float WorldChanges::Area(Vec2 screen) const {
  // CompareWorld leaves areas empty when everything is set, so the sum below would give 0.
  // Otherwise plain addition is exact, because the areas are disjoint.
  if (everything) return screen.x * screen.y;
  float sum = 0;
  for (ScreenRect r : areas) sum += r.w * r.h;
  return sum;
}

std::size_t WorldPassEnd(const DrawList& list) {
  const auto& c = list.commands();
  return static_cast<std::size_t>(
      std::find_if(c.begin(), c.end(), [](const DrawCommand& d) { return d.pass != DrawPass::World; }) - c.begin());
}

std::optional<ScreenRect> Reach(const DrawCommand& c, const DrawList& list) {
  if (auto* r = std::get_if<RectShape>(&c.shape)) return TurnedBox(r->center, r->size, r->rotation, kEdge);
  if (auto* e = std::get_if<CircleShape>(&c.shape)) return TurnedBox(e->center, e->size, e->rotation, kEdge);
  if (auto* i = std::get_if<ImageShape>(&c.shape)) return TurnedBox(i->center, i->size, i->rotation, kEdge);
  if (auto* p = std::get_if<PolygonShape>(&c.shape)) return PointsBox(list, p->first, p->count, kEdge);
  // Pads by the whole line width, more than the half a stroke extends to either side: width 6
  // gives 8 pixels around the points.
  if (auto* l = std::get_if<LineShape>(&c.shape)) return PointsBox(list, l->first, l->count, l->width + kEdge);
  return std::nullopt;
}

bool DrawnAlike(const DrawList& la, const DrawCommand& a, const DrawList& lb, const DrawCommand& b) {
  // Equal variant indices guarantee that the std::get<T> below finds the same shape type and
  // cannot throw.
  if (a.pass != b.pass || !(a.color == b.color) || a.shape.index() != b.shape.index()) return false;
  // A negative clip means none, so it matches only another negative one. Otherwise the rectangles
  // are compared, since the two lists may number equal clips differently.
  if ((a.clip < 0) != (b.clip < 0)) return false;
  if (a.clip >= 0) {
    const auto ca = static_cast<std::size_t>(a.clip), cb = static_cast<std::size_t>(b.clip);
    if (ca >= la.clips().size() || cb >= lb.clips().size() || !(la.clips()[ca] == lb.clips()[cb])) return false;
  }
  return std::visit(
      [&](const auto& sa) {
        using T = std::decay_t<decltype(sa)>;
        const T& sb = std::get<T>(b.shape);
        if constexpr (std::is_same_v<T, RectShape>)
          return sa.center == sb.center && sa.size == sb.size && sa.rotation == sb.rotation && sa.radius == sb.radius;
        else if constexpr (std::is_same_v<T, CircleShape>)
          return sa.center == sb.center && sa.size == sb.size && sa.rotation == sb.rotation;
        else if constexpr (std::is_same_v<T, PolygonShape>)
          return sa.count == sb.count && SamePoints(la, sa.first, lb, sb.first, sa.count);
        else if constexpr (std::is_same_v<T, LineShape>)
          return sa.count == sb.count && sa.width == sb.width && SamePoints(la, sa.first, lb, sb.first, sa.count);
        else if constexpr (std::is_same_v<T, ImageShape>)
          return sa.center == sb.center && sa.size == sb.size && sa.rotation == sb.rotation &&
                 sa.uvOffset == sb.uvOffset && sa.uvScale == sb.uvScale &&
                 la.string(sa.texture) == lb.string(sb.texture);
        else if constexpr (std::is_same_v<T, TextShape>)
          return sa.position == sb.position && sa.fontSize == sb.fontSize && sa.align == sb.align &&
                 la.string(sa.text) == lb.string(sb.text);
        else if constexpr (std::is_same_v<T, VignetteShape>)
          return sa.intensity == sb.intensity && sa.smoothness == sb.smoothness && sa.center == sb.center;
        else if constexpr (std::is_same_v<T, ShadeShape>)
          return sa.count == sb.count && SamePoints(la, sa.first, lb, sb.first, sa.count);
        else
          return sa.intensity == sb.intensity && sa.response == sb.response && sa.seed == sb.seed;
      },
      a.shape);
}

WorldChanges CompareWorld(const DrawList& before, const DrawList& now) {
  WorldChanges out;
  const std::size_t n = WorldPassEnd(now);
  // Equal counts also make it valid to index both lists up to n below.
  if (!(before.screen() == now.screen()) || !(before.clearColor == now.clearColor) || WorldPassEnd(before) != n) {
    out.everything = true;
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const DrawCommand &a = before.commands()[i], &b = now.commands()[i];
    if (DrawnAlike(before, a, now, b)) continue;
    const std::optional<ScreenRect> ra = Reach(a, before), rb = Reach(b, now);
    // Only changed pairs get here, so a text that stays as it was does not force a full redraw.
    // Areas found so far are dropped, as the flag already covers them.
    if (!ra || !rb) {
      out.everything = true;
      out.areas.clear();
      return out;
    }
    // Both boxes count: the old one to remove what was there, the new one to show what is there
    // now. A box wholly off the screen adds nothing.
    for (ScreenRect r : {*ra, *rb})
      if (const auto on = OnScreen(r, now.screen())) AddArea(out.areas, *on);
  }
  return out;
}

}  // namespace engine
