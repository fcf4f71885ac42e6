/*
 * Works out a linear list's geometry from plain numbers and holds no state. Indices and counts
 * rest on the pitch, which turns a scroll offset into a data index. A caller sizes the content
 * with ContentSize, hands that size to ItemAnchorPos, and uses StartIndex and MaxShowItemNum to
 * choose the elements to place.
 */
#include "orvane/ui/list_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Orvane::ListLayout {
namespace {

// Item size plus spacing along the scroll axis; 0 for another direction.
double Pitch(const ListGeometry& g) {
  switch (g.direction) {
    case Direction::Vertical: return static_cast<double>(g.itemSize.y) + g.spacing.y;
    case Direction::Horizontal: return static_cast<double>(g.itemSize.x) + g.spacing.x;
  }
  return 0;
}

// A count computed in floating point, as an int: NaN and anything below 0 give 0.
int ToCount(double v) {
  if (!(v > 0)) return 0;
  return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

}  // namespace

engine::Vec2 ContentSize(const ListGeometry& g) {
  const int n = std::max(g.count, 0);
  const float gaps = n > 0 ? static_cast<float>(n - 1) : 0.0f;
  switch (g.direction) {
    // There is one gap fewer than items: 50 items of 200 with spacing 10 need 50 * 200 + 49 * 10 =
    // 10490.
    case Direction::Vertical: return {g.viewSize.x, static_cast<float>(n) * g.itemSize.y + gaps * g.spacing.y};
    case Direction::Horizontal: return {static_cast<float>(n) * g.itemSize.x + gaps * g.spacing.x, g.viewSize.y};
  }
  return g.viewSize;
}

int MaxShowItemNum(const ListGeometry& g) {
  const double pitch = Pitch(g);
  if (!(pitch > 0)) return 0;
  const double view = g.direction == Direction::Vertical ? g.viewSize.y : g.viewSize.x;
  // The extra item covers a view that cuts items at both ends: with view 1000 and pitch 210, an
  // offset of 100 shows 100 to 1100, which touches items 0 to 5.
  const int fit = ToCount(std::ceil(view / pitch));
  return fit == INT_MAX ? INT_MAX : fit + 1;
}

int StartIndex(const ListGeometry& g, engine::Vec2 contentPos) {
  const double pitch = Pitch(g);
  if (!(pitch > 0)) return 0;
  double q = 0;
  if (g.direction == Direction::Vertical)
    q = contentPos.y / pitch;
  else if (g.direction == Direction::Horizontal)
    q = -static_cast<double>(contentPos.x) / pitch;  // the content moves left as the list scrolls
  q = std::trunc(q);
  // Written as negations so that NaN also gives 0.
  if (!(q >= 0) || !(q < g.count)) return 0;  // pulled beyond the start, or past the end
  return static_cast<int>(q);
}

engine::Vec2 ItemAnchorPos(const ListGeometry& g, int k, engine::Vec2 contentSize) {
  const float W = contentSize.x, H = contentSize.y;
  const float iw = g.itemSize.x, ih = g.itemSize.y;
  const float kf = static_cast<float>(k);
  if (g.direction == Direction::Horizontal) {
    const float x = (iw / 2 - W / 2) + kf * (iw + g.spacing.x);
    float y = 0;
    if (g.alignment == Alignment::Top) y = -(H - ih) / 2;  // against the lower edge
    if (g.alignment == Alignment::Bottom) y = (H - ih) / 2;  // against the upper edge
    return {x, y};
  }
  // y points up, so later items get smaller values: with H 10490, height 200 and gap 10, item 0
  // sits at 5145 and item 1 at 4935.
  const float y = (H / 2 - ih / 2) - kf * (ih + g.spacing.y);
  float x = 0;
  if (g.alignment == Alignment::Left) x = -(W - iw) / 2;
  if (g.alignment == Alignment::Right) x = (W - iw) / 2;
  return {x, y};
}

int ShownCount(const ListGeometry& g, int start) { return std::max(0, std::min(MaxShowItemNum(g), g.count - start)); }

float Progress(int start, int count, int maxShow) {
  // With 50 elements and 6 slots this is 46, so start index 45 gives 46 / 46 = 1; the floor of 1
  // covers lists shorter than the view.
  const double denominator = std::max(static_cast<double>(count) + 2 - maxShow, 1.0);
  return static_cast<float>(std::clamp((start + 1.0) / denominator, 0.0, 1.0));
}

}  // namespace Orvane::ListLayout
