#pragma once
// The list view's arithmetic: where each item of a linear list sits, how many item objects the
// view needs and which data index the scroll position starts at. Pure functions of the list's
// geometry, so the list view component only applies them.
//
//   ListGeometry g{Direction::Vertical, Alignment::Mid, {1080, 1000}, {1080, 200}, {0, 10}, 50};
//   int slots = ListLayout::MaxShowItemNum(g);  // ceil(1000 / 210) + 1 = 6
//
// Coordinates follow the list's content rectangle: its pivot and anchors at the top-left, its
// anchored position moving up (vertical) or left (horizontal) as the list scrolls; items are
// anchored at the content's centre with their pivot at their own centre, y up.
// An item size plus spacing along the scroll axis that is not above 0 gives no visible items
// and start index 0 (never a division by zero).
#include <span>

#include "engine/base/math.h"
#include "orvane/core/enum_utils.h"

namespace Orvane {

enum class Direction : int { Vertical = 0, Horizontal = 1 };

/// Across the scroll axis: a vertical list tells Left, Right and the rest (centre) apart, a
/// horizontal one Top, Bottom and the rest.
enum class Alignment : int { Left = 0, Mid = 1, Right = 2, Top = 3, Bottom = 4 };

// Their names, as list views author them.
inline constexpr EnumMember<Direction> kDirectionMembers[] = {{Direction::Vertical, "Vertical", nullptr},
                                                              {Direction::Horizontal, "Horizontal", nullptr}};
constexpr std::span<const EnumMember<Direction>> EnumMembers(Direction) { return kDirectionMembers; }
inline constexpr EnumMember<Alignment> kAlignmentMembers[] = {{Alignment::Left, "Left", nullptr},
                                                              {Alignment::Mid, "Mid", nullptr},
                                                              {Alignment::Right, "Right", nullptr},
                                                              {Alignment::Top, "Top", nullptr},
                                                              {Alignment::Bottom, "Bottom", nullptr}};
constexpr std::span<const EnumMember<Alignment>> EnumMembers(Alignment) { return kAlignmentMembers; }

struct ListGeometry {
  Direction direction = Direction::Vertical;
  Alignment alignment = Alignment::Mid;
  engine::Vec2 viewSize;  // the scroll view's rectangle, taken at set-up
  engine::Vec2 itemSize;  // every item has this size
  engine::Vec2 spacing;   // x between items of a horizontal list, y of a vertical one
  int count = 0;          // data elements
};

namespace ListLayout {

/// Size of the content rectangle: the items and the gaps between them along the axis, the
/// view's size across it (both view sizes for another direction).
engine::Vec2 ContentSize(const ListGeometry& g);
/// Item objects the view needs: the items that fit in the view, rounded up, plus one; 0 for
/// another direction or a pitch (item size plus spacing) that is not above 0.
int MaxShowItemNum(const ListGeometry& g);
/// The data index the content's anchored position `contentPos` scrolls to: truncated toward
/// zero, 0 when that is negative or not below the count.
int StartIndex(const ListGeometry& g, engine::Vec2 contentPos);
/// Item k's anchored position, the offset of its centre from the centre of a content rectangle
/// of size `contentSize`.
engine::Vec2 ItemAnchorPos(const ListGeometry& g, int k, engine::Vec2 contentSize);
/// Slots in use from start index `start`: min(MaxShowItemNum, count - start).
int ShownCount(const ListGeometry& g, int start);
/// (start + 1) / max(count + 2 - maxShow, 1), clamped to [0, 1].
float Progress(int start, int count, int maxShow);

}  // namespace ListLayout
}  // namespace Orvane
